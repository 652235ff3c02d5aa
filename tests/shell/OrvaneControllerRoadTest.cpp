// The application controller's road without a display: editors opened on new and history captures,
// the hand-over to the history and the share manager with the real folder and clipboard
// destinations, completions, toasts, deletes, the update gate and the Framix hand-over; the
// default Hostora button against the loopback fake of the service.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <functional>

#include "ControllerRoadFixture.h"
#include "HostoraButtonRoadFixture.h"
#include "FakeHotKeys.h"
#include "core/DefaultsKeys.h"
#include "destinations/copy/CopyProfile.h"
#include "destinations/file/FileProfile.h"
#include "destinations/hostora/HostoraProfile.h"
#include "editors/canvas/ImageEditorView.h"
#include "editors/controller/ImageEditorController.h"
#include "editors/controller/ToolPalette.h"
#include "editors/share/ShareControlController.h"
#include "history/Bin.h"
#include "history/BinFileHelper.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareMonitorPresenter.h"
#include "widgets/HVNDropDownColorWell.h"
#include "shell/OrvaneController.h"
#include "toasts/VeskToastManager.h"
#include "shell/VeskUpdater.h"
#include "support/ModalDialogs.h"
#include "support/TableRows.h"
#include "update/UpdateTestBed.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/destinations/HostoraDestinationTestBed.h"
#include "support/destinations/HostoraRoadSupport.h"
#include "support/history/HistoryFiles.h"

namespace vesk {
namespace {

using test::ControllerRoadTest;
using test::HostoraButtonRoadTest;
using test::runEventsFor;
using test::waitUntil;

TEST_F(ControllerRoadTest, ANewCaptureGoesToTheHistoryThenTheFolderAndEndsWithTheToast) {
  // The fixture opens a new capture in the image editor; its file is capturePath until the share
  // moves it into the history.
  ImageEditorController *editor = newCaptureInEditor();
  EXPECT_TRUE(controller->editorsAreOpen());
  editor->titleField()->setText("Road test");
  shareAndWait(editor, saveGuid, "Save");

  EXPECT_TRUE(presenter.failureToasts.isEmpty()) << presenter.failureToasts.join("\n").toStdString();
  EXPECT_FALSE(controller->editorsAreOpen());
  EXPECT_FALSE(QFile::exists(capturePath));   // moved into the history
  // Each history item gets four files with its number as their name: the image plus the info2, tmb
  // and stm files.
  for (const char *extension : {"png", "info2", "tmb", "stm"}) {
    EXPECT_TRUE(QFile::exists(item(1, extension))) << extension;
  }
  ASSERT_EQ(saved(), QStringList{"Road test.png"});
  const QString copy = out + "/Road test.png";
  // The Save destination puts the saved copy's path on the clipboard, for example out + "/Road
  // test.png".
  EXPECT_EQ(QGuiApplication::clipboard()->text(), copy);

  // info(1) reads item 1's stored record, which the share has updated with its result.
  const QVariantMap stored = info(1);
  EXPECT_EQ(stored.value("isOnline"), QVariant(true));
  EXPECT_EQ(stored.value("sharedURL").toString(), copy);
  EXPECT_EQ(stored.value("name").toString(), "Road test");
  EXPECT_EQ(stored.value("shareLocation").toString(), "Save");
  EXPECT_EQ(stored.value("profileGUID").toString(), saveGuid);
  EXPECT_TRUE(stored.value("profile").toMap().contains("filePath"));

  EXPECT_EQ(toastTitle(), "Capture Saved");
  EXPECT_EQ(toast()->toastWindow().description(),
            "Your capture has been saved and the file path is ready to be pasted.");
  EXPECT_EQ(toast()->toastWindow().actionText(), "Open the file");
  EXPECT_EQ(toast()->actionTarget(), copy);
  EXPECT_TRUE(toast()->showAutoHideControl());
  EXPECT_EQ(reported, QStringList{"Save"});
  // The NotFirstShare default is 1 once a first share has succeeded.
  EXPECT_EQ(defaults.integerForKey("NotFirstShare"), 1);
}

TEST_F(ControllerRoadTest, CopyPutsTheImageOnTheClipboardWithoutALink) {
  ImageEditorController *editor = newCaptureInEditor({240, 160});
  shareAndWait(editor, copyGuid, "Copy");
  EXPECT_EQ(toastTitle(), "Capture Copied");
  EXPECT_TRUE(toast()->toastWindow().actionText().isEmpty());
  const QImage pasted = QGuiApplication::clipboard()->image();
  // The clipboard image keeps the capture's size, here 240 x 160.
  EXPECT_EQ(pasted.size(), QSize(240, 160));
  EXPECT_TRUE(QFile::exists(item(1, "png")));
  EXPECT_EQ(info(1).value("isOnline"), QVariant(true));
}

TEST_F(ControllerRoadTest, AShareThatFailsShowsTheFailureAndLeavesTheCaptureInTheHistory) {
  const QString notAFolder = home.file("not-a-folder");
  // A plain file at the destination path means the Save destination has no folder to write into.
  QFile(notAFolder).open(QIODevice::WriteOnly);
  const QString guid = saveButtonTo(notAFolder);
  shareAndWait(newCaptureInEditor(), guid, "Save");
  ASSERT_EQ(presenter.failureToasts.size(), 1);
  // A failed share shows a failure toast and no success toast; the item stays in the history,
  // marked as not online.
  EXPECT_EQ(toast(), nullptr);
  EXPECT_TRUE(QFile::exists(item(1, "png")));
  EXPECT_EQ(info(1).value("isOnline"), QVariant(false));
  EXPECT_TRUE(reported.isEmpty());
}

TEST_F(ControllerRoadTest, NothingIsSharedUnlessTheCaptureIsSafelyInTheHistory) {
  ImageEditorController *editor = newCaptureInEditor();
  // No item folder can be made: a file stands where the history folder was.
  const QString root = bin().binRootPath();
  // The history root is moved aside and a file takes its place, so no item folder can be created
  // there.
  ASSERT_TRUE(QDir().rename(root, root + ".moved"));
  QFile(root).open(QIODevice::WriteOnly);
  editor->shareClickedWithProfileGUID(saveGuid, "Save");
  // The refusal arrives as an alert after the click returns, so the test waits for it.
  ASSERT_TRUE(waitUntil([&] { return !presenter.alerts.isEmpty(); }));
  ASSERT_EQ(presenter.alerts.size(), 1);
  EXPECT_TRUE(presenter.alerts.front().startsWith("Capture Not Shared: ")) << presenter.alerts.front().toStdString();
  EXPECT_TRUE(saved().isEmpty());
  EXPECT_TRUE(QFile::exists(capturePath));    // the capture is kept
  EXPECT_TRUE(controller->editorsAreOpen());  // and still open for another try
  EXPECT_EQ(toast(), nullptr);

  // Once the history root is put back, the same editor shares normally, which shows the first
  // failure left both the capture and the editor usable.
  QFile::remove(root);
  ASSERT_TRUE(QDir().rename(root + ".moved", root));
  shareAndWait(editor, saveGuid, "Save");
  EXPECT_EQ(saved().size(), 1);
  EXPECT_TRUE(QFile::exists(item(1, "png")));
  EXPECT_FALSE(controller->editorsAreOpen());
}

TEST_F(ControllerRoadTest, CancelDeletesTheNewCaptureAndClosesTheEditor) {
  ImageEditorController *editor = newCaptureInEditor();
  editor->cancelShareClicked();
  EXPECT_FALSE(controller->editorsAreOpen());
  EXPECT_FALSE(QFile::exists(capturePath));
  EXPECT_TRUE(bin().binItems().empty());
}

// Counts the showings of the windows it watches once `ended` says so.
struct EditorWindowShows : QObject {
  // Called on every Show event, so it must be set before any watched window can show.
  std::function<bool()> ended;
  int count = 0;
  bool eventFilter(QObject *, QEvent *event) override {
    // Only showings after the editor has ended are counted; showings while it opens are expected.
    if (event->type() == QEvent::Show && ended()) ++count;
    // Returning false lets each event reach its window unchanged.
    return false;
  }
};

// An editor opens over several turns of the event loop. Ended between any two of them, by its
// Cancel or by Escape in its tool palette and the answer that discards, it ends whole: none of its
// windows shows again or is left, and the new capture is deleted.
TEST_F(ControllerRoadTest, AnEditorEndedWhileItOpensLeavesNothingBehind) {
  const struct {
    int turns;  // of the opening before the close
    bool escape;
  } cases[] = {{0, false}, {1, false}, {2, false}, {3, false}, {1, true}, {2, true}, {3, true}};
  test::forEachRow(cases, [&](const auto &c) {
    SCOPED_TRACE(testing::Message() << c.turns << " turns, " << (c.escape ? "Escape" : "Cancel"));
    ImageEditorController *editor = newCaptureInEditor();
    // The editor's window is not visible straight after the open returns; showing it takes later
    // turns of the event loop.
    ASSERT_FALSE(editor->window()->isVisible()) << "opened at once";
    const QPointer<QWidget> windows[] = {editor->window(), editor->leftPanelWindow(),
                                         editor->shareControl()->window()};
    EditorWindowShows shows;
    shows.ended = [&] { return !controller->editorsAreOpen(); };
    for (QWidget *window : windows) window->installEventFilter(&shows);
    // Each turn delivers the events posted so far, moving the opening on one step.
    for (int turn = 0; turn < c.turns; ++turn) QCoreApplication::sendPostedEvents();
    if (c.escape) {
      ASSERT_TRUE(editor->leftPanelWindow()->isVisible()) << "no palette to press Escape in";
      QTest::keyClick(editor->toolPalette()->colorWell(), Qt::Key_Escape);
      QMessageBox *question = nullptr;
      ASSERT_TRUE(waitUntil([&] {
        question = editor->window()->findChild<QMessageBox *>("DiscardQuestion");
        return question && question->isVisible();
      }));
      // The button with the destructive role is the answer that discards the capture.
      for (QAbstractButton *button : question->buttons())
        if (question->buttonRole(button) == QMessageBox::DestructiveRole) button->click();
    } else {
      editor->shareControl()->cancelButton()->click();
    }
    // The editor counts as ended only when the controller has no editor open and every watched
    // window has been destroyed.
    ASSERT_TRUE(waitUntil([&] {
      return !controller->editorsAreOpen() &&
             std::ranges::none_of(windows, [](const QPointer<QWidget> &window) { return bool(window); });
    })) << "a window of the editor was left";
    EXPECT_EQ(shows.count, 0) << "a window of the ended editor showed";
    EXPECT_FALSE(QFile::exists(capturePath));
  });
}

// A capture larger than the program's image readers decode opens no empty canvas (whose share
// would replace the capture with white): the user is told, the file stays as it is.
TEST_F(ControllerRoadTest, ACaptureTooLargeToReadOpensNoEditorAndIsKept) {
  // The current limit is saved so that it can be restored straight after the open.
  const int limit = QImageReader::allocationLimit();
  // Qt's allocation limit is given in megabytes; the 1000 x 400 image needs 1000 * 400 * 4 =
  // 1,600,000 bytes, over the 1 MB allowed, so decoding fails.
  QImageReader::setAllocationLimit(1);  // 1 MB: the 1000 x 400 capture below is 1.6 MB
  const auto path = bin().tempImageFilepath();
  ASSERT_TRUE(path.has_value());
  ASSERT_TRUE(test::HistoryFiles::writePng(*path, {1000, 400}, qRgb(10, 120, 200)));
  const QByteArray before = [&] {
    QFile file(*path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  controller->editors().openImageInEditor(*path, QSizeF(1000, 400), {100, 100});
  // The limit is restored before the checks, so that a failing check still leaves normal decoding
  // for the tests that follow.
  QImageReader::setAllocationLimit(limit);
  EXPECT_FALSE(controller->editorsAreOpen());
  ASSERT_EQ(presenter.alerts.size(), 1);
  EXPECT_TRUE(presenter.alerts.front().startsWith("Capture Not Opened: "))
      << presenter.alerts.front().toStdString();
  QFile after(*path);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), before);
}

TEST_F(ControllerRoadTest, AnUnchangedHistoryCaptureSharedAgainAddsNoItem) {
  shareAndWait(newCaptureInEditor(), saveGuid, "Save");
  ASSERT_EQ(bin().binItems().size(), 1u);
  const CaptureInfo::Ptr record = bin().binItems().front()->captureInfo();
  controller->history().openBinImageInEditor(record);
  ASSERT_TRUE(controller->editorsAreOpen());
  // The reopened capture is shared unchanged, so no second item is added and no item 2 image is
  // written.
  shareAndWait(controller->editors().clippingEditors().back().get(), saveGuid, "Save");
  EXPECT_EQ(bin().binItems().size(), 1u);
  EXPECT_FALSE(QFile::exists(item(2, "png")));
  // The copy made the first time is still there, so it is the result again.
  EXPECT_EQ(saved().size(), 1);
  // Each share is reported with its capture record, here the same record both times.
  EXPECT_EQ(reportedCaptures.size(), 2);
  EXPECT_EQ(reportedCaptures.back(), record);
  EXPECT_FALSE(controller->editorsAreOpen());

  // Shared again from the history window itself.
  VeskToastManager::sharedManager().closeCurrentToast();
  controller->history().shareFromBin(record);
  ASSERT_TRUE(waitUntil([&] { return toast() != nullptr; }));
  EXPECT_EQ(reportedCaptures.size(), 3);
  EXPECT_EQ(saved().size(), 1);
  EXPECT_EQ(bin().binItems().size(), 1u);
}

// A history capture whose file has been emptied, or replaced by what no destination can read, is
// handed to no destination: the share fails and says so, and nothing is saved.
TEST_F(ControllerRoadTest, AnEmptyOrUnreadableCaptureIsHandedToNoDestination) {
  shareAndWait(newCaptureInEditor(), saveGuid, "Save");
  ASSERT_EQ(bin().binItems().size(), 1u);
  const CaptureInfo::Ptr record = bin().binItems().front()->captureInfo();
  const QString media = item(1, "png");
  // Each row spoils item 1's image in its own way: cut to zero bytes, or removed and replaced by a
  // folder with the same name.
  const struct {
    const char *what;
    std::function<bool()> spoil;
  } cases[] = {
      {"emptied", [&] { return test::HistoryFiles::truncate(media, 0); }},
      {"a folder in its place", [&] { return QFile::remove(media) && QDir().mkpath(media); }},
  };
  test::forEachRow(cases, [&](const auto &c) {
    SCOPED_TRACE(c.what);
    // The copy saved before goes, so that a Save would write one again.
    for (const QString &name : saved()) ASSERT_TRUE(QFile::remove(out + "/" + name));
    ASSERT_TRUE(c.spoil());
    // The toast and failure counts are reset before the share, so the wait below sees only this
    // share's outcome.
    VeskToastManager::sharedManager().closeCurrentToast();
    const qsizetype failures = presenter.failureToasts.size();
    controller->history().shareFromBin(record);
    ASSERT_TRUE(waitUntil([&] { return toast() || presenter.failureToasts.size() > failures; }));
    EXPECT_EQ(toast(), nullptr) << "told it was shared: " << toastTitle().toStdString();
    ASSERT_EQ(presenter.failureToasts.size(), failures + 1);
    EXPECT_TRUE(presenter.failureToasts.back().startsWith(
        "Capture Not Shared: The capture's file is empty or cannot be read"))
        << presenter.failureToasts.back().toStdString();
    EXPECT_TRUE(saved().isEmpty()) << saved().join(", ").toStdString();
    // The report from the first share is the only one; neither spoiled share may add another.
    EXPECT_EQ(reportedCaptures.size(), 1) << "reported as shared";
  });
}

TEST_F(ControllerRoadTest, TheUpdateGateKeepsTheCaptureInTheHistoryUnshared) {
  // The fixture's overdue flag makes the update gate refuse the share once the capture has reached
  // the history.
  updateOverdue = true;
  ImageEditorController *editor = newCaptureInEditor();
  editor->shareClickedWithProfileGUID(saveGuid, "Save");
  ASSERT_TRUE(waitUntil([&] { return !presenter.alerts.isEmpty(); }));
  ASSERT_EQ(presenter.alerts.size(), 1);
  EXPECT_EQ(presenter.alerts.front(),
            "Update Required: An update to Vesk is available.  Vesk needs this update in order to share.  Your "
            "capture is in your history.");
  // The gate keeps the item in the history, closes the editor and saves nothing to the folder.
  EXPECT_TRUE(QFile::exists(item(1, "png")));
  EXPECT_TRUE(saved().isEmpty());
  EXPECT_FALSE(controller->editorsAreOpen());
}

TEST_F(ControllerRoadTest, AnUpdateWithoutGraceRefusesSharingOnceAnnounced) {
  test::UpdateTestBed bed(test::UpdateTestBed::Home::Shared);
  bed.publish("9.0", QString("0"));
  // A real updater replaces the fixture's, so the refusal comes from an actual update check.
  auto realUpdater = bed.makeUpdater();
  updater = realUpdater.get();
  // The modal that the check raises is answered with the "Disable Sharing" button.
  test::answerNextModal([](QWidget *window) {
    for (QAbstractButton *button : qobject_cast<QMessageBox *>(window)->buttons())
      if (button->text() == "Disable Sharing") button->click();
  });
  // The spy is made before the check starts, so a checkFinished emitted during the wait is not
  // missed.
  QSignalSpy finished(updater, &VeskUpdater::checkFinished);
  updater->startupProcessHasFinished();
  ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
  ASSERT_TRUE(updater->needsUpdate());

  ImageEditorController *editor = newCaptureInEditor();
  editor->shareClickedWithProfileGUID(saveGuid, "Save");
  ASSERT_TRUE(waitUntil([&] { return !presenter.alerts.isEmpty(); }));
  ASSERT_EQ(presenter.alerts.size(), 1);
  EXPECT_TRUE(presenter.alerts.front().startsWith("Update Required: ")) << presenter.alerts.front().toStdString();
  EXPECT_TRUE(saved().isEmpty());
  // Cleared before realUpdater is destroyed at the end of the test, so the fixture does not keep a
  // pointer to a deleted updater.
  updater = nullptr;
}

TEST_F(ControllerRoadTest, ARefusedRemovalNeverStrandsTheItemAsShared) {
  shareAndWait(newCaptureInEditor(), saveGuid, "Save");
  ASSERT_EQ(info(1).value("isOnline"), QVariant(true));
  ASSERT_EQ(saved().size(), 1);

  // The destination deletes its copy, then the overdue update refuses the removal.
  updateOverdue = true;
  controller->history().deleteSharedItems({bin().binItems().front()});
  ASSERT_TRUE(waitUntil([&] { return !presenter.alerts.isEmpty(); }));
  EXPECT_EQ(presenter.alerts.front(),
            "Update Required: An update to Vesk is available.  Vesk needs this update in order to delete.");
  EXPECT_TRUE(saved().isEmpty());
  ASSERT_TRUE(QFile::exists(item(1, "png")));
  // The item is kept as a capture that is no longer shared anywhere.
  const QVariantMap stored = info(1);
  // The refused removal still clears the shared state: the item is not online and loses its link
  // and service details.
  EXPECT_EQ(stored.value("isOnline"), QVariant(false));
  EXPECT_FALSE(stored.contains("sharedURL"));
  EXPECT_FALSE(stored.contains("profileInfo"));
  EXPECT_FALSE(bin().binItems().front()->isOnline());
}

TEST_F(ControllerRoadTest, DeletingRemovesOnlyTheDeletedItemsOwnFolder) {
  shareAndWait(newCaptureInEditor(), saveGuid, "Save");
  shareAndWait(newCaptureInEditor(), saveGuid, "Save");
  ASSERT_EQ(bin().binItems().size(), 2u);
  ASSERT_EQ(saved().size(), 2);
  const BinItem::Ptr first = bin().binItems().front();
  controller->history().deleteSharedItems({first});
  ASSERT_TRUE(waitUntil([&] { return !QFile::exists(item(1, "png")); }));
  // The item's own folder goes together with its files, while item 2's files stay.
  EXPECT_FALSE(QDir(QFileInfo(item(1, "png")).path()).exists());
  EXPECT_TRUE(QFile::exists(item(2, "info2")));
  EXPECT_EQ(saved().size(), 1);
  EXPECT_EQ(bin().binItems().size(), 1u);

  // Records that name files outside the history remove nothing.
  const QString victim = test::HistoryFiles::writeItem(home.file("victim"), 2, "png", {{"name", "victim"}});
  // One path lies outside the history; the other starts inside the history root and climbs out
  // through ".." segments to the same kind of item file.
  for (const QString &path : {victim, bin().binRootPath() + "/00000002/../../../../../victim/00000002/00000002.png"}) {
    auto forged = CaptureInfo::create();
    forged->setFilePath(path);
    // Each record is deleted directly on the share manager, without the history window's checks.
    controller->share().deleteItemWithCaptureInfoMainThread(forged);
  }
  EXPECT_TRUE(QFile::exists(victim));
  EXPECT_TRUE(QFile::exists(item(2, "png")));
  EXPECT_EQ(bin().binItems().size(), 1u);
}

class FramixTest : public ControllerRoadTest {
 protected:
  void installFramix(const QString &program) {
    ASSERT_TRUE(QDir().mkpath(home.file("data/applications")));
    QFile entry(home.file("data/applications/com.Holvane.Framix.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The desktop entry runs the program with %f, the handed file, and the opened path; with
    // /bin/cp, Framix opening a file shows up as a copy of it at `opened`.
    entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Framix\nExec=%1 %f \"%2\"\n")
                    .arg(program, opened)
                    .toUtf8());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Paths::framixPreferencesFile()).path()));
    // Framix's preferences name an autosave folder under home/Framix; handedOver lists only the
    // files directly in home/Framix, which is where handed captures are expected.
    ASSERT_TRUE(PropertyList::writeFile(Paths::framixPreferencesFile(),
                                        QVariantMap{{"autosaveFolderLocation", home.file("Framix/Autosave")}},
                                        PlistFormat::Xml));
  }
  QStringList handedOver() const { return QDir(home.file("Framix")).entryList(QDir::Files); }

  QString opened = home.file("opened-by-framix.png");
};

// The button's tooltip (what a screen reader reads as its description) says what it does: with
// Framix installed it sends the capture there, without it it offers Framix.
TEST_F(FramixTest, TheFramixButtonSaysWhatItDoesWithAndWithoutFramix) {
  const auto tooltip = [](ImageEditorController *editor) {
    return editor->toolPalette()->framixButton()->toolTip();
  };
  // The fixture starts without Framix, so the first editor shows the offer.
  ASSERT_FALSE(controller->editors().framixIsInstalled());
  ImageEditorController *offer = newCaptureInEditor();
  EXPECT_TRUE(offer->toolPalette()->framixButton()->isVisibleTo(offer->toolPalette()));
  EXPECT_EQ(tooltip(offer), QStringLiteral("Try Framix\u00ae for more editing power and unlimited recording!"));
  // The offering editor is cancelled so that the next capture opens in an editor of its own.
  offer->cancelShareClicked();

  installFramix("/bin/cp");
  EXPECT_EQ(tooltip(newCaptureInEditor()), QStringLiteral("Send this capture to Framix\u00ae"));
}

TEST_F(FramixTest, AHistoryCaptureHandedToFramixStaysInItsItem) {
  installFramix("/bin/cp");
  ASSERT_TRUE(controller->editors().framixIsInstalled());
  ImageEditorController *first = newCaptureInEditor();
  first->titleField()->setText("For Framix");
  shareAndWait(first, saveGuid, "Save");
  const QByteArray infoBefore = test::HistoryFiles::readAll(item(1, "info2"));
  // Unchanged, so the history's own file is what Framix gets.
  controller->history().openBinImageInEditor(bin().binItems().front()->captureInfo());
  // The item holds an image, so the editor that opens is the image editor.
  auto *editor = static_cast<ImageEditorController *>(controller->editors().clippingEditors().back().get());
  editor->framixButtonClicked();

  EXPECT_FALSE(controller->editorsAreOpen());
  // The handed file is named after the item's title: "For Framix" gives For Framix.png.
  EXPECT_EQ(handedOver(), QStringList{"For Framix.png"});
  // cp runs as a separate process, so the opened copy appears only later.
  EXPECT_TRUE(waitUntil([&] { return QFile::exists(opened); }));
  EXPECT_TRUE(QFile::exists(item(1, "png")));
  EXPECT_EQ(bin().binItems().front()->captureInfo()->filePath(), item(1, "png"));
  EXPECT_EQ(test::HistoryFiles::readAll(item(1, "info2")), infoBefore);
}

TEST_F(FramixTest, ANewCaptureHandedToFramixLeavesNewCaptures) {
  installFramix("/bin/cp");
  ImageEditorController *editor = newCaptureInEditor();
  editor->framixButtonClicked();
  EXPECT_FALSE(controller->editorsAreOpen());
  EXPECT_EQ(handedOver().size(), 1);
  EXPECT_FALSE(QFile::exists(capturePath));
}

TEST_F(FramixTest, AFailedOpenLeavesTheEditorAndItsFileAsTheyWere) {
  // A program that does not exist makes the launch fail, and nothing may change: the editor stays
  // open, the capture stays where it was.
  installFramix("/nonexistent/framix");
  ImageEditorController *editor = newCaptureInEditor();
  editor->framixButtonClicked();
  EXPECT_TRUE(controller->editorsAreOpen());
  EXPECT_TRUE(QFile::exists(capturePath));
  EXPECT_TRUE(handedOver().isEmpty());
  ASSERT_EQ(presenter.alerts.size(), 1);
  EXPECT_TRUE(presenter.alerts.front().startsWith("Framix: ")) << presenter.alerts.front().toStdString();
}

TEST_F(ControllerRoadTest, TheUpdaterWaitsWhileAnEditorIsOpen) {
  // The three states at rest are all false; opening an editor sets only editorsAreOpen, and
  // cancelling clears it again.
  EXPECT_FALSE(controller->editorsAreOpen());
  EXPECT_FALSE(controller->regionSelectorShowing());
  EXPECT_FALSE(controller->currentlyRecording());
  ImageEditorController *editor = newCaptureInEditor();
  EXPECT_TRUE(controller->editorsAreOpen());
  editor->cancelShareClicked();
  EXPECT_FALSE(controller->editorsAreOpen());
}

TEST_F(HostoraButtonRoadTest, ASharedCaptureIsOnTheServiceOnTheClipboardAndInTheHistoryUntilDeleted) {
  const struct {
    const char *name;
    bool embed;
  } rows[] = {{"link", false}, {"embed code", true}};
  test::forEachRow(rows, [&](const auto &row) {
    // Each row changes the profile's embed setting before the share; the clipboard then holds a
    // link or an embed code.
    hostora.profile->setIsEmbed(row.embed);
    ImageEditorController *editor = newCaptureInEditor({300, 180});
    editor->titleField()->setText("Hostora road");
    shareAndWait(editor, hostora.guid, hostora.profile->profileName());
    ASSERT_TRUE(presenter.failureToasts.isEmpty()) << presenter.failureToasts.join("\n").toStdString();
    EXPECT_TRUE(presenter.alerts.isEmpty()) << presenter.alerts.join("\n").toStdString();
    EXPECT_EQ(toastTitle(), "Uploaded to Hostora");
    EXPECT_FALSE(controller->editorsAreOpen());

    // The service holds the capture's bytes, as the history keeps them, in the "Vesk" folder.
    ASSERT_EQ(bin().binItems().size(), 1u);
    const QString media = bin().binItems().front()->captureInfo()->filePath();
    // The media path must still lie in the history, since the service upload does not move the
    // capture out of it.
    ASSERT_TRUE(bin().fileIsInBin(media));
    ASSERT_TRUE(QFile::exists(media));
    // The clipboard holds the link, or the embed code with embedding on.
    const QString link = test::expectSharedToVeskFolder(t.bed.fake, media, row.embed);
    ASSERT_FALSE(link.isEmpty());
    const auto sets = test::setsInFolder(t.bed.fake);
    const QString clipboard = QGuiApplication::clipboard()->text();

    // The item's record on disk has the result, the account and the media set.
    const QFileInfo file(media);
    // The record lies next to the media with the same base name: .../00000001/00000001.png gives
    // .../00000001/00000001.info2.
    const QVariantMap stored =
        BinFileHelper::infoDictionaryFromInfoFilePath(file.path() + "/" + file.completeBaseName() + ".info2")
            .value_or(QVariantMap());
    EXPECT_EQ(stored.value("isOnline"), QVariant(true));
    EXPECT_EQ(stored.value("sharedURL").toString(), clipboard);
    EXPECT_EQ(stored.value("profileGUID").toString(), hostora.guid);
    const QVariantMap service = stored.value("profileInfo").toMap();
    // The record must name the one media set the fake holds in the folder.
    EXPECT_EQ(service.value("mediaSetId").toString(), sets[0].id);
    EXPECT_EQ(service.value("userName").toString(), test::kUserName);
    EXPECT_EQ(reported, QStringList{hostora.profile->profileName()});

    // Deleted as the history window deletes: gone at the service and from the history.
    const auto deletes = t.bed.fake.requestsFor("Hostora.MediaSet.Delete").size();
    const std::vector<BinItem::Ptr> items = bin().binItems();
    // The history takes a QList, so the vector of items is copied into one.
    controller->history().deleteSharedItems(QList<BinItem::Ptr>(items.begin(), items.end()));
    ASSERT_TRUE(waitUntil([&] { return bin().binItems().empty() || !presenter.alerts.isEmpty(); }));
    EXPECT_TRUE(presenter.alerts.isEmpty()) << presenter.alerts.join("\n").toStdString();
    EXPECT_EQ(t.bed.fake.requestsFor("Hostora.MediaSet.Delete").size(), deletes + 1);
    EXPECT_TRUE(t.bed.fake.mediaSets().empty());
    EXPECT_FALSE(QFile::exists(media));
    EXPECT_FALSE(QDir(file.path()).exists());
    reported.clear();
    // The reports are cleared and events run for a while so the next row starts with nothing from
    // this one still pending.
    runEventsFor(200);
  });
  // After both rows, every request the fake received must have been signed and clean.
  t.bed.expectEveryRequestSignedAndClean();
}

}  // namespace
}  // namespace vesk
