// The editor frame's share flow: saving, the record handed to the controller, compose sheets, and
// what happens when saving or the capture file fails.
#include "EditorFixture.h"

#include "editors/share/ShareControlController.h"
#include "sharing/ProfileClass.h"
#include "sharing/SharePreflightProtocol.h"
#include "support/TableRows.h"
#include "support/Wait.h"
#include "widgets/BorderlessWindow.h"

#include <QDateTime>
#include <QDir>
#include <functional>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QWidget>
#include <sys/stat.h>

namespace vesk {
namespace {

// A compose sheet the test confirms or cancels.
class FakeSheet : public SharePreflightProtocol {
 public:
  // Counts each upload into the int the profile owns, so the tests can tell how many sheets were
  // opened.
  explicit FakeSheet(int *opened) : mOpened(opened) {}
  QWidget *window() override { return &mWindow; }
  // Runs when the sheet is shown with a capture; it counts the call and keeps the capture for
  // inspection.
  void setCaptureInfoAndUpload(const CaptureInfo::Ptr &capture) override {
    ++*mOpened;
    uploaded = capture;
  }
  // The completion callback goes into a static so the test can end the sheet after share returns,
  // with kCancelled or kConfirmed; each new sheet overwrites it.
  void setSheetDidEnd(std::function<void(int)> didEnd) override { sDidEnd = std::move(didEnd); }
  static inline std::function<void(int)> sDidEnd;
  CaptureInfo::Ptr uploaded;

 private:
  QWidget mWindow;
  int *mOpened;
};

// A destination with a compose sheet, as the Twitter destination has.
class SheetProfile : public Profile {
 public:
  // Built from one static profile class that supports images only and whose factories make new
  // SheetProfiles.
  SheetProfile() : Profile(staticProfileClass(), {}) {}
  static const ProfileClass &staticProfileClass() {
    static const ProfileClass profileClass{
        .className = QStringLiteral("SheetProfile"),
        .serializationKey = QStringLiteral("sheetProfile"),
        .profileName = QStringLiteral("Sheet"),
        .shareHandlerName = QStringLiteral("SheetShareHandler"),
        .defaultIconPath = QStringLiteral("SheetShareHandlerIcon"),
        .defaultButtonIconPath = QStringLiteral("bSheet"),
        .supportsFileTypes = FileTypes::Image,
        .resultType = ResultTypeKind::ClipboardString,
        .requiresInternetAccess = true,
        .settings = {},
        .make = [](const QVariantMap &) { return std::make_shared<SheetProfile>(); },
        .makeDefault = [] { return std::make_shared<SheetProfile>(); },
    };
    return profileClass;
  }
  // Each call returns a new fake sheet bound to the static counter, so opened sheets add up across
  // shares.
  std::unique_ptr<SharePreflightProtocol> preflightController() const override {
    return std::make_unique<FakeSheet>(&sheetsOpened);
  }
  static inline int sheetsOpened = 0;
};

class ShareFlowTest : public test::EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    editorAlerts.clear();
    // The counter is static and would carry over from an earlier test, so it is zeroed here.
    SheetProfile::sheetsOpened = 0;
  }

  // A capture the history holds: its own file, shared once with Save.
  CaptureInfo::Ptr historyRecord() {
    // Copies the fixture's capture into a folder of its own under the temporary home, so changes
    // to it leave capturePath alone; the record is marked as already shared with Save.
    const QString folder = home.file("data/Bin/00000001");
    EXPECT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/capture.png";
    EXPECT_TRUE(QFile::copy(capturePath, path));
    auto record = newCapture();
    record->setFilePath(path);
    record->setTitle("From the history");
    record->setProfileGUID(saveGuid);
    record->setIsAlreadyShared(true);
    record->setUrl("/somewhere/capture.png");
    return record;
  }

  void openFromHistory(const CaptureInfo::Ptr &record) {
    // Opens the editor on the history record and sends its alerts into editorAlerts rather than to
    // the screen.
    editor = ImageEditorController::initWithCaptureFromBin(record, &delegate);
    editor->setAlertPresenter([this](QWidget *, const QString &title, const QString &message) {
      editorAlerts.append(title + ": " + message);
    });
  }

  void share(const QString &guid, const QString &name) {
    editor->shareClickedWithProfileGUID(guid, name);
  }

  QStringList editorAlerts;
};

TEST_F(ShareFlowTest, ANewCaptureIsSavedWithItsGraphicsAndHandedOverAsNew) {
  open();
  // The default title must be four digits, a dash, two digits, a dash, two digits, an underscore
  // and four digits.
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}_\\d{4}$").match(editor->titleField()->text()).hasMatch())
      << editor->titleField()->text().toStdString();
  // Draws one graphic; sharing must flatten it into the capture file, whose pixel at (120, 80),
  // inside the dragged area, must then be pure red.
  drag({40, 40}, {200, 120});
  // Leading and trailing spaces must be trimmed from the shared title.
  editor->titleField()->setText("  Bug report  ");
  share(saveGuid, "Save");
  ASSERT_EQ(delegate.shares.size(), 1u);
  const auto &shared = delegate.shares[0];
  EXPECT_TRUE(shared.isDirty);
  EXPECT_EQ(shared.profileGUID, saveGuid);
  // A new capture is saved back into its own path, so the shared record keeps capturePath and
  // takes the button name as its share location.
  EXPECT_EQ(shared.capture->filePath(), capturePath);
  EXPECT_EQ(shared.capture->title(), "Bug report");
  EXPECT_EQ(shared.capture->shareLocation(), "Save");
  const QImage saved(capturePath);
  EXPECT_EQ(saved.pixelColor(120, 80), QColor(255, 0, 0));
}

TEST_F(ShareFlowTest, AnEmptiedOrBlankTitleFallsBackToTheOneTheCaptureHad) {
  open();
  // The title the capture had before editing; a blank field falls back to it.
  const QString cached = editor->cachedTitle();
  editor->titleField()->setText("   ");
  share(copyGuid, "Copy");
  ASSERT_EQ(delegate.shares.size(), 1u);
  EXPECT_EQ(delegate.shares[0].capture->title(), cached);
}

TEST_F(ShareFlowTest, AnUnchangedHistoryCaptureWithItsOwnProfileIsSharedInPlace) {
  auto record = historyRecord();
  const QString path = record->filePath();
  // Reads the file's bytes before sharing, to show afterwards that the file was not rewritten.
  const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
  openFromHistory(record);
  // Same profile as the record's own and no edits, so the record itself is handed over, marked not
  // dirty, and its file keeps every byte.
  share(saveGuid, "Save");
  ASSERT_EQ(delegate.shares.size(), 1u);
  EXPECT_FALSE(delegate.shares[0].isDirty);
  EXPECT_EQ(delegate.shares[0].capture, record);  // the history's own record
  EXPECT_EQ(record->filePath(), path);
  EXPECT_EQ(record->shareLocation(), "Save");
  QFile after(path);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), before);
}

TEST_F(ShareFlowTest, AHistoryCaptureSharedElsewhereBecomesANewFileAndLeavesTheHistoryRecordAlone) {
  auto record = historyRecord();
  const QString path = record->filePath();
  openFromHistory(record);
  // A profile other than the record's makes the editor write a new 400 by 300 PNG under the
  // temporary cache folder, marked as not yet shared; the history record keeps its path, shared
  // flag and profile.
  share(copyGuid, "Copy");
  ASSERT_EQ(delegate.shares.size(), 1u);
  const auto &shared = delegate.shares[0];
  EXPECT_TRUE(shared.isDirty);
  EXPECT_NE(shared.capture, record);
  EXPECT_NE(shared.capture->filePath(), path);
  EXPECT_TRUE(shared.capture->filePath().startsWith(home.file("cache/vesk/tmp/")));
  EXPECT_TRUE(shared.capture->filePath().endsWith(".png"));
  EXPECT_FALSE(shared.capture->isAlreadyShared());
  EXPECT_EQ(QImage(shared.capture->filePath()).size(), QSize(400, 300));
  EXPECT_EQ(record->filePath(), path);
  EXPECT_TRUE(record->isAlreadyShared());
  EXPECT_EQ(record->profileGUID(), saveGuid);
}

TEST_F(ShareFlowTest, AFailedSaveStopsTheShareAndKeepsTheEditorOpen) {
  open();
  drag({40, 40}, {200, 120});
  editor->setAlertPresenter([this](QWidget *, const QString &title, const QString &message) {
    editorAlerts.append(title + ": " + message);
  });
  // The capture's file has become a folder nothing can replace.
  ASSERT_TRUE(QFile::remove(capturePath));
  // Replacing capturePath with a folder that is not empty makes the save fail.
  ASSERT_TRUE(QDir().mkpath(capturePath + "/kept"));
  // The failure shows one alert and stops there: no share, no done call, the window still open and
  // the drawn graphic kept.
  share(saveGuid, "Save");
  EXPECT_TRUE(delegate.shares.empty());
  EXPECT_TRUE(delegate.done.isEmpty());
  ASSERT_EQ(editorAlerts.size(), 1);
  EXPECT_TRUE(editorAlerts[0].startsWith("Unable to Save Capture: "));
  EXPECT_TRUE(editor->window()->isVisible());
  EXPECT_EQ(model().graphics().size(), 1u);
}

TEST_F(ShareFlowTest, ACancelledComposeSheetSharesNothingAndLeavesTheHistoryItemAsItWas) {
  // Registers the compose-sheet profile with the delegate's profile manager and keeps its guid.
  const QString sheetGuid = delegate.profiles->registerShareProfile(std::make_shared<SheetProfile>());
  auto record = historyRecord();
  const QString path = record->filePath();
  openFromHistory(record);
  share(sheetGuid, "Twitter");
  // The share only opens the sheet; nothing is handed over until the sheet's callback runs.
  EXPECT_EQ(SheetProfile::sheetsOpened, 1);
  ASSERT_TRUE(FakeSheet::sDidEnd);
  // Cancelling leaves the history record unchanged: same path, still shared, still tied to Save.
  FakeSheet::sDidEnd(SharePreflightProtocol::kCancelled);
  EXPECT_TRUE(delegate.shares.empty());
  EXPECT_EQ(record->filePath(), path);
  EXPECT_TRUE(record->isAlreadyShared());
  EXPECT_EQ(record->profileGUID(), saveGuid);

  // A second attempt opens a new sheet; confirming it shares a new, dirty file under the sheet's
  // guid, while the record keeps its path.
  share(sheetGuid, "Twitter");
  EXPECT_EQ(SheetProfile::sheetsOpened, 2);
  FakeSheet::sDidEnd(SharePreflightProtocol::kConfirmed);
  ASSERT_EQ(delegate.shares.size(), 1u);
  EXPECT_TRUE(delegate.shares[0].isDirty);
  EXPECT_EQ(delegate.shares[0].profileGUID, sheetGuid);
  EXPECT_NE(delegate.shares[0].capture->filePath(), path);
  EXPECT_EQ(record->filePath(), path);
}

TEST_F(ShareFlowTest, AnOverdueUpdateSkipsTheSheetAndLeavesTheRefusalToTheController) {
  const QString sheetGuid = delegate.profiles->registerShareProfile(std::make_shared<SheetProfile>());
  // With the delegate saying an update is needed, the share goes straight to the delegate and no
  // sheet is opened.
  delegate.updateNeeded = true;
  open();
  share(sheetGuid, "Twitter");
  EXPECT_EQ(SheetProfile::sheetsOpened, 0);
  EXPECT_EQ(delegate.shares.size(), 1u);
}

TEST_F(ShareFlowTest, AHistoryCaptureWhoseFileIsGoneIsNotShared) {
  auto record = historyRecord();
  openFromHistory(record);
  // The file is removed after the editor opened, so the loss only shows at share time: the
  // delegate gets done for the path and one toast, and no share.
  ASSERT_TRUE(QFile::remove(record->filePath()));
  share(saveGuid, "Save");
  EXPECT_TRUE(delegate.shares.empty());
  EXPECT_EQ(delegate.done, QStringList{record->filePath()});
  EXPECT_EQ(delegate.toasts,
            QStringList{"Missing Capture: This capture has been deleted from the History and can no "
                        "longer be shared."});
}

// The user's close of the editor's window or of its palette (Ctrl+W, the window manager's close)
// ends the editor as its Cancel does, so the controller lets it go.
// Cancel ends the editor without sharing at once; the user's close of any of its windows (Ctrl+W,
// the window manager's) first asks, since the new capture would be deleted, and ends it so once
// the user says so.
TEST_F(ShareFlowTest, TheCancelButtonAndClosingTheEditorsWindowsEndItWithoutSharing) {
  // Closes the window the way a user would, through performClose; an ASSERT inside this lambda
  // returns only from the lambda.
  const auto userClose = [](QWidget *window) {
    auto *borderless = qobject_cast<BorderlessWindow *>(window);
    ASSERT_NE(borderless, nullptr);
    borderless->performClose();
  };
  // Each row names a way to end the editor, the call that does it and whether the discard question
  // must appear first.
  const struct {
    const char *way;
    std::function<void()> end;
    bool asks;
  } ways[] = {
      {"Cancel", [&] { editor->cancelShareClicked(); }, false},
      {"the editor's window", [&] { userClose(editor->window()); }, true},
      {"the tool palette", [&] { userClose(editor->toolPalette()->window()); }, true},
      {"the share row", [&] { userClose(editor->shareControl()->window()); }, true},
  };
  // Runs the body for every row; SCOPED_TRACE tags any failure with the row's way, and each row
  // clears done and opens a fresh editor.
  test::forEachRow(ways, [&](const auto &way) {
    SCOPED_TRACE(way.way);
    delegate.done.clear();
    open();
    way.end();
    if (way.asks) {
      // The question is looked up by object name as a child of the editor window, even when the
      // close came from the palette or the share row.
      auto *question = editor->window()->findChild<QMessageBox *>("DiscardQuestion");
      ASSERT_TRUE(question && question->isVisible()) << "no question";
      EXPECT_TRUE(delegate.done.isEmpty());
      // Clicking the destructive-role button answers discard; done then arrives later, so the test
      // waits up to 2000 ms.
      for (QAbstractButton *button : question->buttons())
        if (question->buttonRole(button) == QMessageBox::DestructiveRole) button->click();
      ASSERT_TRUE(test::waitUntil([&] { return !delegate.done.isEmpty(); }, 2000));
    }
    // Every way ends with done for the capture path and no share.
    EXPECT_EQ(delegate.done, QStringList{capturePath});
    EXPECT_TRUE(delegate.shares.empty());
  });
}

// The frame's own saving copies the capture file (the video editor's); onto itself it is a no-op.
class CopyingEditor : public ClippingEditorController {
 public:
  // A new-capture source, a default origin point, a null delegate and the VideoEditor name.
  explicit CopyingEditor(const CaptureInfo::Ptr &capture)
      : ClippingEditorController(capture, CaptureSource::NewCapture, QPointF(), nullptr,
                                 QStringLiteral("VideoEditor")) {}
};

TEST_F(ShareFlowTest, SavingAMovieOntoItselfLeavesItIntact) {
  const QString movie = home.file("movie.mov");
  QFile file(movie);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // 22 bytes with an explicit length, since the leading zero bytes would otherwise end the C
  // string at once.
  const QByteArray bytes("\0\0\0\x14" "ftypqt  movie data", 22);
  file.write(bytes);
  file.close();
  auto record = CaptureInfo::create();
  record->setFilePath(movie);
  CopyingEditor copying(record);
  // The file's inode number, or 0 when stat fails; an unchanged inode shows the file was not
  // replaced by a copy.
  const auto inode = [](const QString &path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
  };
  const auto before = inode(movie);
  ASSERT_TRUE(copying.saveToPath(movie).has_value());
  // A path with "./" names the same file by another spelling, and that save must also leave the
  // file alone.
  ASSERT_TRUE(copying.saveToPath(home.file("./movie.mov")).has_value());
  EXPECT_EQ(inode(movie), before);  // not copied and replaced: left alone
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), bytes);
  file.close();
  // A different path gets a byte-for-byte copy.
  ASSERT_TRUE(copying.saveToPath(home.file("copy.mov")).has_value());
  QFile copy(home.file("copy.mov"));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), bytes);
}

}  // namespace
}  // namespace vesk
