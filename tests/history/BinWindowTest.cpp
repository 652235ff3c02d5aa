#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <qpa/qwindowsysteminterface.h>

#include "history/Bin.h"
#include "history/BinDetailView.h"
#include "history/BinHeader.h"
#include "history/BinProtocol.h"
#include "history/BinThumbnailCache.h"
#include "history/BinTooltipView.h"
#include "history/BinView.h"
#include "history/BinWindow.h"
#include "sharing/ReachabilityChecker.h"
#include "support/Screenshots.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/history/HistoryFiles.h"
#include "widgets/AMButtonBar.h"
#include "support/LabelValues.h"
#include "support/TableRows.h"
#include "widgets/WidgetAccessibility.h"

namespace vesk {
namespace {

using test::HistoryFiles;

// The controller's side of the history, recorded.
class RecordingParent : public BinProtocol {
 public:
  void openBinImageInEditor(const CaptureInfo::Ptr &c) override {
    calls.append("image:" + c->title());
  }
  void openBinVideoInEditor(const CaptureInfo::Ptr &c) override {
    calls.append("video:" + c->title());
  }
  void shareFromBin(const CaptureInfo::Ptr &c) override { calls.append("share:" + c->title()); }
  void deleteSharedItems(const QList<BinItem::Ptr> &items) override {
    QStringList names;
    for (const auto &item : items) names.append(item->mediaName());
    calls.append("deleteShared:" + names.join(u','));
  }
  QRectF animationDestFrameNearSun() override { return {}; }  // no animation
  bool holdsCopyOnline(const CaptureInfo::Ptr &c) override {
    return holdingCopies.contains(c->title());
  }
  QStringList calls;
  QStringList holdingCopies;  // titles whose destination holds a copy after a failed share
};

class Offline : public ReachabilityChecker {
 public:
  bool isReachable(const QString &) override { return online; }
  bool online = true;
};

class BinWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReachabilityChecker::setShared(reachability);
    bin = std::make_unique<Bin>();
    ASSERT_TRUE(bin->historyIsAvailable().has_value());
  }
  void TearDown() override {
    window.reset();
    ReachabilityChecker::setShared(nullptr);
  }

  // A capture added to the history: an image of `size`, or a video file of `bytes` bytes whose
  // first picture is `size`; its date `second` seconds into a fixed day.
  BinItem::Ptr add(const QString &title, const QString &extension, QSize size, int second,
                   qint64 bytes = 0) {
    const auto path =
        extension == "png" ? bin->tempImageFilepath() : bin->tempVideoFilepath(extension);
    EXPECT_TRUE(path.has_value());
    QString file = *path;
    if (extension != "png") {
      file = QFileInfo(file).path() + "/" + QFileInfo(file).completeBaseName() + "." + extension;
      QFile out(file);
      EXPECT_TRUE(out.open(QIODevice::WriteOnly));
      out.resize(bytes);
    } else {
      EXPECT_TRUE(HistoryFiles::writePng(file, size));
    }
    auto capture = CaptureInfo::create();
    capture->setFilePath(file);
    capture->setFileType(extension);
    capture->setSize(size);
    capture->setTitle(title);
    if (extension != "png") {
      QImage frame(size, QImage::Format_RGB32);
      frame.fill(qRgb(200, 80, 40));
      capture->setThumbNail(frame);
    }
    capture->setIsDirty(true);
    EXPECT_TRUE(bin->addItemWithCaptureInfo(capture).has_value());
    capture->setLastModified(QDateTime(QDate(2026, 12, 1), QTime(10, 0, second), Qt::UTC));
    return bin->existingItemForMedia(capture->filePath());
  }

  void open() {
    window = std::make_unique<BinWindow>(*bin, &parent);
    window->display();
    ASSERT_TRUE(test::waitUntilExposed(*window));
  }

  QStringList cellNames() {
    QStringList names;
    for (const auto &cell : window->binView().grid().cells())
      names.append(cell->binItem()->mediaName());
    return names;
  }

  QPoint centreOf(const BinItem::Ptr &item) {
    return window->binView().grid().cellForItem(item.get())->thumbnailCenter().toPoint();
  }
  QPoint buttonOf(const BinItem::Ptr &item, int i) {
    return window->binView().grid().cellForItem(item.get())->buttonRect(i).center().toPoint();
  }

  // The sheet as a person answers it.
  void answer(const QString &button) {
    QMessageBox *sheet = window->deleteSheet();
    ASSERT_NE(sheet, nullptr);
    for (QAbstractButton *b : sheet->buttons()) {
      if (b->text() == button) {
        b->click();
        return;
      }
    }
    FAIL() << "no button " << button.toStdString();
  }

  test::TempHome home;
  std::shared_ptr<Offline> reachability = std::make_shared<Offline>();
  std::unique_ptr<Bin> bin;
  RecordingParent parent;
  std::unique_ptr<BinWindow> window;
};

TEST_F(BinWindowTest, AnEmptyHistorySaysSo) {
  open();
  EXPECT_TRUE(window->noItemsText().isVisible());
  // A screen reader reads the title a person sees, not the window's internal name.
  QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window.get());
  ASSERT_TRUE(accessible);
  EXPECT_EQ(accessible->text(QAccessible::Name), "Vesk History");
  EXPECT_EQ(window->header().sortBar().selectedItemIdentifier(), "Date");
  EXPECT_EQ(window->header().filterBar().selectedItemIdentifier(), "Both");
  test::saveScreenshot(*window, "BinWindow-empty");
}

TEST_F(BinWindowTest, SortAndFilterBarsOrderTheGridAndReopeningKeepsTheSort) {
  add("old", "png", {400, 100}, 1);
  add("movie", "mp4", {84, 63}, 2, 3'000'000'000);
  add("flash", "swf", {320, 240}, 3, 1'234);
  add("new", "png", {100, 200}, 4);
  open();
  EXPECT_FALSE(window->noItemsText().isVisible());
  EXPECT_EQ(cellNames(), (QStringList{"new", "flash", "movie", "old"}));
  window->header().sortBar().selectItemWithIdentifier("Size");
  EXPECT_EQ(cellNames().first(), "movie");  // 3 GB, past 32 bits
  window->header().filterBar().selectItemWithIdentifier("Videos");
  EXPECT_EQ(cellNames(), (QStringList{"movie", "flash"}));
  test::saveScreenshot(*window, "BinWindow-size-videos");

  // Ctrl+W and the window manager's close close it as its close box does; reopening keeps the
  // sort and shows both kinds again.
  const std::function<void()> closes[] = {
      [&] { QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier); },
      [&] {
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
            window->windowHandle());
      },
  };
  test::forEachRow(closes, [&](const auto &close) {
    window->header().filterBar().selectItemWithIdentifier("Videos");
    ASSERT_TRUE(test::waitUntil([&] { return window->thumbnailCache().size() > 0; }));
    close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->thumbnailCache().size(), 0u);  // the decoded thumbnails let go
    window->display();
    EXPECT_EQ(window->header().sortBar().selectedItemIdentifier(), "Size");
    EXPECT_EQ(window->header().filterBar().selectedItemIdentifier(), "Both");
    EXPECT_EQ(cellNames().size(), 4);
  });
}

// A display works from the store's list, kept right by its own adds and deletes while the window
// was closed; the history is read again only when item folders came or went behind its back.
TEST_F(BinWindowTest, DisplaysFollowTheKeptListAndReadTheHistoryOnlyWhenFoldersChangedElsewhere) {
  const auto a = add("a", "png", {64, 48}, 1);
  const auto b = add("b", "mp4", {84, 63}, 2, 5'000);
  const auto c = add("c", "png", {64, 48}, 3);
  open();
  EXPECT_EQ(cellNames(), (QStringList{"c", "b", "a"}));
  window->closeBin();

  // Inside an item folder the history folder's entries stay as they were: no reading again, so
  // the item is still listed.
  ASSERT_TRUE(QFile::remove(a->mediaPath()));
  window->display();
  EXPECT_EQ(cellNames(), (QStringList{"c", "b", "a"}));
  window->closeBin();

  // Added and deleted while closed, through the store: the next display shows them in order and
  // the filter and the sort work on the new list.
  const auto d = add("d", "swf", {320, 240}, 4, 900);
  add("e", "png", {64, 48}, 0);
  bin->deleteBinItem(c);
  window->display();
  EXPECT_EQ(cellNames(), (QStringList{"d", "b", "a", "e"}));
  window->header().filterBar().selectItemWithIdentifier("Videos");
  EXPECT_EQ(cellNames(), (QStringList{"d", "b"}));
  window->header().sortBar().selectItemWithIdentifier("Size");
  EXPECT_EQ(cellNames(), (QStringList{"b", "d"}));
  window->header().filterBar().selectItemWithIdentifier("Images");
  EXPECT_EQ(cellNames(), (QStringList{"e", "a"}));  // a's file is gone: 0 bytes
  window->header().sortBar().selectItemWithIdentifier("Date");
  window->closeBin();

  // A folder removed by hand changes the history folder: the display reads it again, and the item
  // whose file went earlier leaves with it.
  ASSERT_TRUE(QDir(QFileInfo(d->mediaPath()).path()).removeRecursively());
  window->display();
  EXPECT_EQ(cellNames(), (QStringList{"b", "e"}));
}

TEST_F(BinWindowTest, ClicksSelectAndTheRowButtonsReachTheController) {
  const auto image = add("image", "png", {200, 150}, 1);
  const auto movie = add("movie", "swf", {320, 240}, 2, 1'234);
  image->captureInfo()->setProfileGUID("GUID");
  open();
  BinView &view = window->binView();
  QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(image));
  EXPECT_TRUE(view.grid().isSelected(image.get()));
  const auto buttons = view.findChildren<QPushButton *>();
  QStringList shown;
  for (QPushButton *b : buttons)
    if (b->isVisible()) shown.append(b->accessibleName());
  EXPECT_EQ(shown, (QStringList{"View", "Share", "Delete"}));
  WidgetAccessibility::install();
  EXPECT_EQ(test::labelsHidingTheirText(), QStringList());
  test::saveScreenshot(*window, "BinWindow-selection");

  QTest::mouseClick(&view, Qt::LeftButton, {}, buttonOf(image, 1));
  QTest::mouseClick(&view, Qt::LeftButton, {}, buttonOf(image, 0));
  QTest::mouseDClick(&view, Qt::LeftButton, {}, centreOf(movie));
  EXPECT_EQ(parent.calls, (QStringList{"share:image", "image:image", "video:movie"}));

  QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(movie));
  QTest::mouseClick(&view, Qt::LeftButton, Qt::ShiftModifier, centreOf(image));
  shown.clear();
  for (QPushButton *b : buttons)
    if (b->isVisible()) shown.append(b->accessibleName());
  EXPECT_EQ(shown, QStringList{"Delete"});
  test::saveScreenshot(*window, "BinWindow-multiple-selection");
}

TEST_F(BinWindowTest, TheGridIsAListOfCellsForAssistiveTools) {
  add("first", "png", {64, 48}, 1);
  add("<b>second</b>", "swf", {320, 240}, 2, 1'234);
  open();
  QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(&window->binView());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->role(), QAccessible::List);
  ASSERT_GE(grid->childCount(), 2);
  QAccessibleInterface *newest = grid->child(0);
  EXPECT_EQ(newest->text(QAccessible::Name), "<b>second</b>");
  EXPECT_TRUE(
      newest->text(QAccessible::Description).startsWith("SWF Video, 1.23 KB, 2026-12-01 10:00:02"));
  const QRect frame = window->binView().grid().cells()[0]->selectionFrame().toAlignedRect();
  EXPECT_EQ(newest->rect(), QRect(window->binView().mapToGlobal(frame.topLeft()), frame.size()));
  EXPECT_EQ(grid->indexOfChild(newest), 0);
  EXPECT_EQ(grid->child(1)->text(QAccessible::Name), "first");
  // Renewed with the cells: one gone, one left.
  bin->deleteBinItem(bin->binItems().front());
  EXPECT_EQ(grid->child(0)->text(QAccessible::Name), "<b>second</b>");
  EXPECT_EQ(grid->childCount(),
            1 + QAccessible::queryAccessibleInterface(&window->binView())->childCount() - 1);
}

// What a screen reader does with a cell: selects it (the standard set-focus action, which its
// "grab focus" sends), and presses its View, Share and Delete as the row buttons are pressed.
TEST_F(BinWindowTest, ACellsActionsSelectViewShareAndDeleteItAsThePointerDoes) {
  const auto image = add("image", "png", {200, 150}, 1);
  const auto movie = add("movie", "swf", {320, 240}, 2, 1'234);
  image->captureInfo()->setProfileGUID("GUID");
  open();
  BinView &view = window->binView();
  QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(&view);
  const auto cell = [&](const BinItem::Ptr &item) {
    return grid->child(view.grid().cellForItem(item.get())->index());
  };
  QAccessibleActionInterface *actions = cell(image)->actionInterface();
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(actions->actionNames(),
            (QStringList{QAccessibleActionInterface::setFocusAction(), "View", "Share", "Delete"}));
  EXPECT_EQ(actions->localizedActionName(QAccessibleActionInterface::setFocusAction()), "Select");

  actions->doAction(QAccessibleActionInterface::setFocusAction());
  EXPECT_TRUE(view.grid().isSelected(image.get()));
  EXPECT_TRUE(cell(image)->state().selected);
  EXPECT_FALSE(cell(movie)->state().selected);
  cell(image)->actionInterface()->doAction("Share");
  // With both selected (the first square of each would delete them all), View opens the one asked.
  QTest::mouseClick(&view, Qt::LeftButton, Qt::ShiftModifier, centreOf(movie));
  ASSERT_TRUE(view.grid().multipleSelected());
  cell(movie)->actionInterface()->doAction("View");
  EXPECT_EQ(parent.calls, (QStringList{"share:image", "video:movie"}));
  EXPECT_FALSE(view.grid().isSelected(image.get()));

  cell(image)->actionInterface()->doAction("Delete");
  ASSERT_NE(window->deleteSheet(), nullptr);
  EXPECT_EQ(window->deleteSheet()->text(), "Delete capture");
  answer("Delete");
  EXPECT_EQ(cellNames(), QStringList{"movie"});
}

// The grid's keys reach the controller as its row buttons do: a selected cell, Right and Return
// open the next capture; Delete asks about the selection, Space adds a cell to it.
TEST_F(BinWindowTest, TheKeysOpenTheNextCaptureAndAskBeforeDeleting) {
  const auto image = add("image", "png", {200, 150}, 3);
  const auto movie = add("movie", "swf", {320, 240}, 2, 1'234);
  const auto last = add("last", "png", {64, 48}, 1);
  open();
  BinView &view = window->binView();
  QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(image));
  QTest::keyClick(&view, Qt::Key_Right);
  EXPECT_TRUE(view.grid().isSelected(movie.get()));
  EXPECT_FALSE(view.grid().isSelected(image.get()));
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_EQ(parent.calls, QStringList{"video:movie"});

  QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_Space);
  EXPECT_TRUE(view.grid().isSelected(movie.get()));
  EXPECT_TRUE(view.grid().isSelected(last.get()));
  QTest::keyClick(&view, Qt::Key_Delete);
  ASSERT_NE(window->deleteSheet(), nullptr);
  EXPECT_EQ(window->deleteSheet()->text(), "Delete captures");
  answer("Delete");
  EXPECT_EQ(cellNames(), QStringList{"image"});
  EXPECT_EQ(parent.calls, (QStringList{"video:movie", "deleteShared:"}));
}

TEST_F(BinWindowTest, RestingOnACellShowsTheDetailPanel) {
  add("flash", "swf", {320, 240}, 3, 1'234);
  open();
  double now = 0;
  BinView &view = window->binView();
  view.setClock([&] { return now; });
  view.activateView(false);  // the test steps the hover itself
  QTest::mouseMove(&view, QPoint(5, 5));
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), view.mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(&view, &enter);
  const auto item = bin->binItems().front();
  QTest::mouseMove(&view, centreOf(item));
  now = 0.5;
  view.hoverTimer();
  EXPECT_FALSE(window->detailView().isVisible());
  now = 1.2;
  view.hoverTimer();
  ASSERT_TRUE(window->detailView().isVisible());
  EXPECT_EQ(window->detailView().kindText(), "SWF Video");
  EXPECT_EQ(window->detailView().sizeText(), "1.23 KB");
  EXPECT_EQ(window->detailView().dimensionsText(), "320 x 240");
  EXPECT_EQ(window->detailView().sharedText(), "Unknown  (Not uploaded)");
  test::saveScreenshot(window->detailView(), "BinDetailView");

  // Onto the View button of the selected cell: its tool tip.
  QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(item));
  QTest::mouseMove(&view, buttonOf(item, 0));
  now = 1.3;
  view.hoverTimer();
  EXPECT_TRUE(window->tooltipView().isVisible());
  EXPECT_EQ(window->tooltipView().tooltip(), "View");
  test::saveScreenshot(window->tooltipView(), "BinTooltipView");
  now = 2.5;
  view.hoverTimer();
  EXPECT_FALSE(window->detailView().isVisible());
}

// Every value the panel shows is shown whole, a long one on more lines, never cut at the edge.
TEST_F(BinWindowTest, TheDetailPanelShowsLongValuesWhole) {
  const auto item = add("a capture with a title longer than the panel is wide", "png", {400, 300}, 1);
  item->setShareLocation("Share via Hostora");
  open();
  BinDetailView &panel = window->detailView();
  panel.setItem(*item, false, {});
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  ASSERT_EQ(panel.sharedText(), "Share via Hostora  (Not uploaded)");
  for (const QLabel *label : panel.findChildren<QLabel *>()) {
    if (label->text().isEmpty()) continue;
    SCOPED_TRACE(label->text().toStdString());
    EXPECT_TRUE(panel.rect().contains(QRect(label->mapTo(&panel, QPoint()), label->size())));
    const bool oneLineFits = label->sizeHint().width() <= label->width();
    EXPECT_TRUE(oneLineFits || (label->wordWrap() && label->heightForWidth(label->width()) <= label->height()));
  }
  test::saveScreenshot(panel, "BinDetailView-long-values");
}

// The hover timer runs only while something is pending: the window at rest lets the program
// sleep, a move or a change of the items wakes it.
TEST_F(BinWindowTest, TheHoverTimerStopsAtRestAndWakesOnAMoveOrAChange) {
  const auto item = add("flash", "swf", {320, 240}, 3, 1'234);
  add("other", "png", {64, 48}, 2);
  open();
  double now = 0;
  BinView &view = window->binView();
  view.setClock([&] { return now; });
  ASSERT_TRUE(view.isActive());
  view.hoverTimer();  // the first step after opening: nothing hovered, nothing shown
  EXPECT_FALSE(view.hoverTimerRunning());

  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), view.mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(&view, &enter);
  QTest::mouseMove(&view, centreOf(item));
  EXPECT_TRUE(view.hoverTimerRunning());
  now = 0.5;
  view.hoverTimer();
  EXPECT_TRUE(view.hoverTimerRunning());  // the rest is not over
  now = 1.2;
  view.hoverTimer();
  ASSERT_TRUE(window->detailView().isVisible());
  EXPECT_FALSE(view.hoverTimerRunning());  // resting on the item whose panel shows

  // The item goes: the panel must not stay for it. The other capture takes its cell under the
  // resting pointer, and shows its own panel once the pointer has rested there.
  now = 2.5;
  bin->deleteBinItem(item);
  EXPECT_TRUE(test::waitUntil([&] { return !window->detailView().isVisible(); }))
      << "the timer did not step for the change";
  now = 3.6;
  EXPECT_TRUE(test::waitUntil([&] { return window->detailView().isVisible(); }));
  EXPECT_TRUE(test::waitUntil([&] { return !view.hoverTimerRunning(); }));

  // Closed: it stays stopped whatever the pointer does.
  window->close();
  QTest::mouseMove(&view, QPoint(6, 6));
  EXPECT_FALSE(view.hoverTimerRunning());
}

TEST_F(BinWindowTest, DeletingNeverSharedCapturesRemovesOnlyTheirFolders) {
  const auto a = add("a", "png", {64, 48}, 1);
  const auto b = add("b", "png", {64, 48}, 2);
  const auto c = add("c", "png", {64, 48}, 3);
  const QString cFile = c->mediaPath();
  const QByteArray cBytes = HistoryFiles::readAll(cFile);
  open();
  window->attemptToDeleteItems({a});
  ASSERT_NE(window->deleteSheet(), nullptr);
  EXPECT_EQ(window->deleteSheet()->text(), "Delete capture");
  EXPECT_EQ(window->deleteSheet()->informativeText(),
            "Deleting the selected capture will delete it from both your History AND the stored "
            "location!");
  EXPECT_EQ(window->deleteSheet()->windowModality(), Qt::WindowModal);
  test::saveScreenshot(*window->deleteSheet(), "BinDeleteSheet");
  answer("Cancel");
  EXPECT_TRUE(QFile::exists(a->mediaPath()));
  EXPECT_EQ(bin->binItems().size(), 3u);

  window->attemptToDeleteItems({a});
  answer("Delete");
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(a->mediaPath()).path()));
  EXPECT_EQ(HistoryFiles::readAll(cFile), cBytes);
  EXPECT_EQ(cellNames(), (QStringList{"c", "b"}));
  EXPECT_EQ(parent.calls, QStringList{"deleteShared:"});  // nothing was online

  reachability->online = false;  // never-shared items need no connection
  window->attemptToDeleteItems({b, c});
  EXPECT_EQ(window->deleteSheet()->text(), "Delete captures");
  answer("Delete");
  EXPECT_TRUE(bin->binItems().empty());
  EXPECT_TRUE(window->noItemsText().isVisible());
}

// A capture whose share failed but whose destination still holds a copy (a hosted copy its failed
// post could not remove) is deleted there as a shared one is.
TEST_F(BinWindowTest, SharedCapturesAreDeletedAtTheirDestinationOrLocallyWhenOffline) {
  const auto online = add("online", "png", {64, 48}, 1);
  online->captureInfo()->setIsAlreadyShared(true);
  online->captureInfo()->setIsSharedToInternet(true);
  const auto local = add("local", "png", {64, 48}, 2);
  const auto held = add("held", "png", {64, 48}, 3);
  parent.holdingCopies = {"held"};
  open();
  window->attemptToDeleteItems({online, local, held});
  answer("Delete");
  EXPECT_EQ(parent.calls, QStringList{"deleteShared:online,held"});
  EXPECT_TRUE(QFile::exists(online->mediaPath()));  // removed once its destination has deleted it
  EXPECT_TRUE(QFile::exists(held->mediaPath()));
  EXPECT_FALSE(QFile::exists(local->mediaPath()));

  reachability->online = false;
  window->attemptToDeleteItems({held});
  EXPECT_EQ(window->deleteSheet()->text(), "Vesk cannot connect to the Internet");
  answer("Cancel");
  window->attemptToDeleteItems({online});
  EXPECT_EQ(window->deleteSheet()->text(), "Vesk cannot connect to the Internet");
  test::saveScreenshot(*window->deleteSheet(), "BinOfflineSheet");
  answer("Cancel");
  EXPECT_TRUE(QFile::exists(online->mediaPath()));
  window->attemptToDeleteItems({online});
  answer("Delete from History");
  EXPECT_FALSE(QFile::exists(online->mediaPath()));
  EXPECT_EQ(parent.calls, QStringList{"deleteShared:online,held"});
}

TEST_F(BinWindowTest, ASheetOpenedOnARemovedItemActsOnlyOnWhatIsLeft) {
  const auto a = add("a", "png", {64, 48}, 1);
  const auto b = add("b", "png", {64, 48}, 2);
  b->captureInfo()->setIsAlreadyShared(true);
  open();
  window->attemptToDeleteItems({a, b});
  bin->deleteBinItem(b);  // its destination delete landed meanwhile
  answer("Delete");
  EXPECT_EQ(parent.calls, QStringList{"deleteShared:"});
  EXPECT_TRUE(bin->binItems().empty());
}

}  // namespace
}  // namespace vesk
