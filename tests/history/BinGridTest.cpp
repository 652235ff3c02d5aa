#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include <algorithm>

#include "history/BinDetailView.h"
#include "history/BinGrid.h"
#include "history/BinHoverTracker.h"
#include "history/BinItemRep.h"

namespace vesk {
namespace {

// Items over real files of given sizes and dates, without a history around them.
class Items {
 public:
  BinItem::Ptr make(const QString &name, const QString &extension, qint64 bytes,
                    int secondsAfterEpoch, QSizeF thumb = {}) {
    const QString path = mDir.filePath(name + "." + extension);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(file.resize(bytes));
    auto capture = CaptureInfo::create();
    capture->setFilePath(path);
    capture->setTitle(name);
    capture->setFileType(extension);
    capture->setLastModified(
        QDateTime::fromSecsSinceEpoch(1'700'000'000 + secondsAfterEpoch, Qt::UTC));
    auto item = std::make_shared<BinItem>(capture);
    mThumbs[item.get()] = thumb;
    return item;
  }
  QSizeF thumbOf(const BinItem &item) const { return mThumbs.value(&item); }

 private:
  QTemporaryDir mDir;
  QHash<const BinItem *, QSizeF> mThumbs;
};

class BinGridTest : public ::testing::Test {
 protected:
  BinGrid grid{[this](const BinItem &item) { return items.thumbOf(item); }};
  Items items;
};

QStringList titles(const BinGrid &grid) {
  QStringList list;
  for (const auto &cell : grid.cells()) list.append(cell->binItem()->mediaName());
  return list;
}

TEST_F(BinGridTest, FiveItemsIn380PointsLayOutInThreeColumns) {
  std::vector<BinItem::Ptr> five;
  for (int i = 0; i < 5; ++i)
    five.push_back(items.make(QString("i%1").arg(i), "png", 10, i, {100, 75}));
  grid.setItems(five);
  grid.setViewWidth(380);
  EXPECT_EQ(grid.columns(), 3);
  EXPECT_EQ(grid.rows(), 2);
  EXPECT_EQ(grid.viewHeight(), 274);
  const BinItemRep &last = *grid.cells()[4];
  EXPECT_EQ(last.index(), 4);
  EXPECT_EQ(last.thumbnailCenter(), QPointF(187.5, 190.5));
  EXPECT_EQ(last.selectionFrame(), QRectF(127.5, 143, 120, 105));

  // Narrow and wide grids: never fewer than one column.
  const std::pair<double, int> widths[] = {{400, 3}, {250, 2}, {100, 1}, {0, 1}};
  for (const auto &[width, columns] : widths) {
    grid.setViewWidth(width);
    EXPECT_EQ(grid.columns(), columns) << width;
  }
  std::vector<BinItem::Ptr> seven = five;
  seven.push_back(items.make("i5", "png", 10, 5));
  seven.push_back(items.make("i6", "png", 10, 6));
  grid.setViewWidth(400);
  grid.setItems(seven);
  EXPECT_EQ(grid.rows(), 3);
  EXPECT_EQ(grid.viewHeight(), 401);
}

TEST(BinItemRepTest, RenderSizesStayWithinTheLimits) {
  struct Case {
    QSizeF image;
    bool video;
    QSizeF render;
  };
  const Case cases[] = {
      {{400, 100}, false, {100, 25}},
      {{100, 200}, false, {37.5, 75}},
      {{84, 63}, true, {100, 63}},
      {{100, 75}, false, {100, 75}},
      // No area: laid out as the no-thumbnail art (500 x 375), never divided by zero.
      {{0, 0}, false, {100, 75}},
      {{84, 0}, true, {100, 75 * 500.0 / 516 * 100 / 100}},
      {{0, 63}, false, {100, 75}},
  };
  for (const Case &c : cases) {
    const QSizeF got = BinItemRep::renderSizeFor(c.image, c.video);
    EXPECT_TRUE(std::isfinite(got.width()) && std::isfinite(got.height()));
    if (c.image.width() > 0 && c.image.height() > 0) {
      EXPECT_EQ(got, c.render) << c.image.width() << "x" << c.image.height();
    } else if (!c.video) {
      EXPECT_EQ(got, c.render) << c.image.width() << "x" << c.image.height();
    } else {
      EXPECT_EQ(got, QSizeF(100, 375.0 / 516 * 100));
    }
  }
}

TEST(BinItemRepTest, SizeTextsUseTheWholeByteCount) {
  const std::pair<qint64, std::pair<const char *, const char *>> cases[] = {
      {0, {"0", "0"}},
      {999, {"999B", "999 B"}},
      {-999, {"-999B", "-999 B"}},
      {1000, {" 1K", "1.00 KB"}},
      {1234, {" 1K", "1.23 KB"}},
      {1'500'000, {" 2M", "1.50 MB"}},
      {3'000'000'000, {" 3G", "3.00 GB"}},  // past 32 bits
      {12'345'678'901'234, {"12346G", "12345.68 GB"}},
  };
  for (const auto &[bytes, texts] : cases) {
    EXPECT_EQ(BinItemRep::terseSizeStringFor(bytes), QString(texts.first)) << bytes;
    EXPECT_EQ(BinDetailView::sizeStringFor(bytes), QString(texts.second)) << bytes;
  }
}

TEST(BinItemRepTest, LongNamesEndInAnEllipsisAndShortOnesStay) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(9);
  const QFontMetricsF metrics(font);
  const QString longName = "A rather long capture title that cannot fit";
  const QString shown = BinItemRep::shortenedName(longName, metrics, 80);
  EXPECT_TRUE(shown.endsWith(QString(QChar(0x2026)) + " ")) << shown.toStdString();
  EXPECT_TRUE(longName.startsWith(shown.chopped(2)));
  EXPECT_LE(metrics.horizontalAdvance(shown), 80);
  EXPECT_EQ(BinItemRep::shortenedName("W", metrics, 1), "W ");  // one character: never shortened
  EXPECT_EQ(BinItemRep::shortenedName("WW", metrics, 1), QString("W") + QChar(0x2026) + " ");
  EXPECT_EQ(BinItemRep::shortenedName("Fits", metrics, 80), "Fits ");
  EXPECT_EQ(BinItemRep::shortenedName("<b>x</b>", metrics, 80), "<b>x</b> ");  // plain text
}

TEST_F(BinGridTest, SortAndFilterChooseTheCellsAndTheirOrder) {
  const auto png = items.make("png", "png", 2'000, 3);
  const auto swf = items.make("swf", "swf", 1'234, 1);
  const auto mp4 = items.make("mp4", "mp4", 3'000'000'000, 2);
  const auto odd = items.make("odd", "xyz", 10, 0);  // an unknown kind counts as an image
  grid.setViewWidth(400);
  grid.setItems({png, swf, mp4, odd});
  EXPECT_EQ(titles(grid), (QStringList{"png", "mp4", "swf", "odd"}));  // newest first
  grid.setSort(BinGrid::Sort::Size);
  EXPECT_EQ(titles(grid), (QStringList{"mp4", "png", "swf", "odd"}));  // largest first
  grid.setFilter(BinGrid::Videos);
  EXPECT_EQ(titles(grid), (QStringList{"mp4", "swf"}));
  grid.setFilter(BinGrid::Images);
  EXPECT_EQ(titles(grid), (QStringList{"png", "odd"}));
  for (std::size_t i = 0; i < grid.cells().size(); ++i) EXPECT_EQ(grid.cells()[i]->index(), int(i));
}

TEST_F(BinGridTest, ClicksSelectAndTheRowButtonsAct) {
  auto a = items.make("a", "png", 1, 2);
  auto b = items.make("b", "png", 1, 1);
  b->captureInfo()->setProfileGUID("GUID");
  auto c = items.make("c", "png", 1, 0);
  c->captureInfo()->setProfileGUID("GUID");
  c->captureInfo()->setProfileSpecificInfo({{"tweet", "hello"}});
  grid.setViewWidth(400);
  grid.setItems({c, b, a});  // a newest: index 0
  using Kind = BinGrid::Click::Kind;
  const auto centre = [&](const BinItem::Ptr &item) {
    return grid.cellForItem(item.get())->thumbnailCenter();
  };
  const auto button = [&](const BinItem::Ptr &item, int i) {
    return grid.cellForItem(item.get())->buttonRect(i).center();
  };

  // A button square of a cell that is not selected is a plain click on nothing.
  EXPECT_EQ(grid.mouseDown(button(b, 1), 1, false).kind, Kind::None);
  EXPECT_EQ(grid.mouseDown(centre(b), 1, false).kind, Kind::SelectionChanged);
  EXPECT_TRUE(grid.isSelected(b.get()));
  const auto view = grid.mouseDown(button(b, 0), 1, false);
  EXPECT_EQ(view.kind, Kind::Edit);
  EXPECT_EQ(view.item, b);
  EXPECT_EQ(grid.mouseDown(button(b, 1), 1, false).kind, Kind::Share);
  const auto remove = grid.mouseDown(button(b, 2), 1, false);
  EXPECT_EQ(remove.kind, Kind::Delete);
  EXPECT_EQ(remove.items, std::vector<BinItem::Ptr>{b});
  EXPECT_EQ(grid.hoverAt(button(b, 1)).text, "Share");
  EXPECT_EQ(grid.hoverAt(centre(a)).cell, grid.cellForItem(a.get()));

  // Share on a tweeted item, or one without a profile, opens it instead.
  grid.mouseDown(centre(c), 1, false);
  EXPECT_EQ(grid.mouseDown(button(c, 1), 1, false).kind, Kind::Edit);
  grid.mouseDown(centre(a), 1, false);
  EXPECT_EQ(grid.mouseDown(button(a, 1), 1, false).kind, Kind::Edit);

  // Shift adds: only Delete, at the first square, on both.
  grid.mouseDown(centre(b), 1, true);
  EXPECT_TRUE(grid.multipleSelected());
  EXPECT_EQ(grid.hoverAt(button(b, 0)).text, "Delete");
  EXPECT_EQ(grid.hoverAt(button(b, 1)).text, "");
  EXPECT_EQ(grid.mouseDown(button(a, 1), 1, false).kind,
            Kind::SelectionChanged);  // not a button now
  const auto both = grid.mouseDown(button(a, 0), 1, false);
  EXPECT_EQ(both.kind, Kind::Delete);
  EXPECT_EQ(both.items.size(), 2u);
  // A double click opens; a click on empty space clears the selection.
  EXPECT_EQ(grid.mouseDown(centre(c), 2, false).kind, Kind::Edit);
  grid.mouseDown(QPointF(390, 390), 1, false);
  EXPECT_TRUE(grid.selectedItems().empty());
}

TEST_F(BinGridTest, SelectionFollowsItsItemsAcrossRebuilds) {
  auto a = items.make("a", "png", 1, 2);
  auto b = items.make("b", "png", 1, 1);
  auto c = items.make("c", "png", 1, 0);
  grid.setViewWidth(400);
  grid.setItems({c, b, a});
  grid.mouseDown(grid.cellForItem(b.get())->thumbnailCenter(), 1, false);
  grid.mouseDown(grid.cellForItem(c.get())->thumbnailCenter(), 1, true);
  // a is deleted elsewhere: b and c move to new places and stay selected.
  grid.setItems({c, b});
  EXPECT_EQ(grid.selectedItems(), (std::vector<BinItem::Ptr>{b, c}));
  EXPECT_EQ(grid.cellForItem(b.get())->index(), 0);
  const auto removeBoth =
      grid.mouseDown(grid.cellForItem(b.get())->buttonRect(0).center(), 1, false);
  EXPECT_EQ(removeBoth.items, (std::vector<BinItem::Ptr>{b, c}));
  // c goes too: the delete acts on b alone, never on a removed item.
  grid.setItems({b});
  const auto removeOne =
      grid.mouseDown(grid.cellForItem(b.get())->buttonRect(2).center(), 1, false);
  EXPECT_EQ(removeOne.kind, BinGrid::Click::Kind::Delete);
  EXPECT_EQ(removeOne.items, std::vector<BinItem::Ptr>{b});
  // A filter change clears the selection.
  grid.setFilter(BinGrid::Images);
  EXPECT_TRUE(grid.selectedItems().empty());
}

// The keys, from the current cell, over seven cells in three columns:
//   0 1 2
//   3 4 5
//   6
TEST_F(BinGridTest, TheKeysMoveExtendAndToggleTheSelectionFromTheCurrentCell) {
  std::vector<BinItem::Ptr> seven;
  for (int i = 0; i < 7; ++i) seven.push_back(items.make(QString("i%1").arg(i), "png", 1, 10 - i));
  grid.setViewWidth(400);
  grid.setItems(seven);
  ASSERT_EQ(grid.columns(), 3);
  ASSERT_EQ(titles(grid).front(), "i0");  // the index is the number
  using Move = BinGrid::Move;
  using Mode = BinGrid::MoveMode;
  using Kind = BinGrid::Click::Kind;
  const auto current = [&] { return grid.currentCell() ? grid.currentCell()->index() : -1; };
  const auto selected = [&] {
    std::vector<int> indices;
    for (const auto &item : grid.selectedItems())
      indices.push_back(grid.cellForItem(item.get())->index());
    return indices;
  };
  struct Step {
    const char *what;
    Move move;
    Mode mode;
    int current;
    std::vector<int> selected;  // in the order selected
  };
  const Step steps[] = {
      {"Right with no current cell starts at the first", Move::Right, Mode::Select, 0, {0}},
      {"Left at the first cell stays", Move::Left, Mode::Select, 0, {0}},
      {"Right", Move::Right, Mode::Select, 1, {1}},
      {"Down", Move::Down, Mode::Select, 4, {4}},
      {"Down from the row above the short last row: its last cell",
       Move::Down,
       Mode::Select,
       6,
       {6}},
      {"Down on the last row stays", Move::Down, Mode::Select, 6, {6}},
      {"Up", Move::Up, Mode::Select, 3, {3}},
      {"Left goes on along the rows", Move::Left, Mode::Select, 2, {2}},
      {"Up on the first row stays", Move::Up, Mode::Select, 2, {2}},
      {"Home", Move::First, Mode::Select, 0, {0}},
      {"End", Move::Last, Mode::Select, 6, {6}},
      {"Up", Move::Up, Mode::Select, 3, {3}},
      {"Shift+Right extends from the anchor", Move::Right, Mode::Extend, 4, {3, 4}},
      {"Shift+Up extends back past it", Move::Up, Mode::Extend, 1, {3, 2, 1}},
      {"Shift+End", Move::Last, Mode::Extend, 6, {3, 4, 5, 6}},
      {"Ctrl+Home moves only the current cell", Move::First, Mode::FocusOnly, 0, {3, 4, 5, 6}},
      {"Ctrl+Right", Move::Right, Mode::FocusOnly, 1, {3, 4, 5, 6}},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.what);
    const int from = current();
    const std::vector<int> before = selected();
    const BinGrid::Click click = grid.moveCurrent(step.move, step.mode);
    EXPECT_EQ(current(), step.current);
    EXPECT_EQ(selected(), step.selected);
    const bool changed = from != step.current || before != step.selected;
    EXPECT_EQ(click.kind, changed ? Kind::SelectionChanged : Kind::None);
    if (changed) {
      // The cell moved to is the one a screen reader hears of, and every cell whose look changed
      // is repainted: with Ctrl only the focus ring moves, the selected cells look the same.
      EXPECT_EQ(click.item, seven[std::size_t(step.current)]);
      std::vector<int> changedLook = {step.current};
      if (step.mode != Mode::FocusOnly)
        changedLook.insert(changedLook.end(), step.selected.begin(), step.selected.end());
      for (int index : changedLook) {
        const QRectF cell = grid.cells()[std::size_t(index)]->dirtyRect();
        EXPECT_TRUE(std::ranges::any_of(click.dirty, [&](const QRectF &r) {
          return r.contains(cell);
        })) << index;
      }
    }
  }

  // Space adds the current cell to the selection, as a Shift-click does, and takes it out again;
  // Return opens it, selected or not; Delete asks for the selection.
  EXPECT_EQ(grid.toggleCurrent().kind, Kind::SelectionChanged);
  EXPECT_EQ(selected(), (std::vector<int>{3, 4, 5, 6, 1}));
  const BinGrid::Click removeAll = grid.deleteSelection();
  EXPECT_EQ(removeAll.kind, Kind::Delete);
  EXPECT_EQ(removeAll.items.size(), 5u);
  grid.toggleCurrent();
  EXPECT_EQ(selected(), (std::vector<int>{3, 4, 5, 6}));
  const BinGrid::Click open = grid.openCurrent();
  EXPECT_EQ(open.kind, Kind::Edit);
  EXPECT_EQ(open.item, seven[1]);
  // Shift extends from the cell Space last chose.
  grid.moveCurrent(Move::Right, Mode::Extend);
  EXPECT_EQ(selected(), (std::vector<int>{1, 2}));

  // A click makes its cell the current one; the keys go on from there.
  grid.mouseDown(grid.cells()[5]->thumbnailCenter(), 1, false);
  grid.moveCurrent(Move::Right, Mode::Select);
  EXPECT_EQ(current(), 6);
  EXPECT_EQ(grid.openCurrent().item, seven[6]);

  // The current cell deleted: the keys go on from its place, with nothing selected for them.
  grid.moveCurrent(Move::Up, Mode::Select);
  ASSERT_EQ(current(), 3);
  std::vector<BinItem::Ptr> six = seven;
  six.erase(six.begin() + 3);
  grid.setItems(six);
  EXPECT_EQ(current(), 3);
  EXPECT_EQ(grid.currentCell()->binItem(), seven[4]);
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(grid.deleteSelection().kind, Kind::None);
  // Closing the window, or another filter, starts over.
  grid.deselectAll();
  EXPECT_EQ(grid.currentCell(), nullptr);
  EXPECT_EQ(grid.openCurrent().kind, Kind::None);
  EXPECT_EQ(grid.moveCurrent(Move::Last, Mode::Select).item, six.back());
}

TEST_F(BinGridTest, HoverShowsTheDetailAfterARestAndFollowsThePointer) {
  auto a = items.make("a", "png", 1, 1);
  auto b = items.make("b", "png", 1, 0);
  grid.setItems({b, a});
  const auto exists = [this](const BinItem *item) { return grid.cellForItem(item) != nullptr; };
  // Settled: no step would change anything until the pointer moves, so the view stops stepping.
  BinHoverTracker hover;
  EXPECT_TRUE(hover.isSettled());
  hover.entered(0);
  EXPECT_TRUE(hover.isSettled());  // inside, over no item, nothing shown
  hover.moved(a, {}, 0.1);
  EXPECT_FALSE(hover.isSettled());  // resting: the panel is due
  EXPECT_FALSE(hover.step(0.5, exists).showDetail);
  EXPECT_FALSE(hover.step(1.1, exists).showDetail);
  EXPECT_EQ(hover.step(1.2, exists).showDetail, a);
  EXPECT_TRUE(hover.isSettled());                     // still on the item whose panel shows
  EXPECT_FALSE(hover.step(1.25, exists).showDetail);  // already shown
  hover.moved(b, {}, 1.3);
  EXPECT_FALSE(hover.isSettled());
  EXPECT_EQ(hover.step(1.35, exists).showDetail, b);  // follows at once
  // Onto a button: the tool tip at once, the panel goes a second later.
  hover.moved(b, "Share", 2.0);
  EXPECT_FALSE(hover.isSettled());
  const auto tip = hover.step(2.05, exists);
  EXPECT_EQ(tip.showTooltip, "Share");
  EXPECT_FALSE(tip.hideDetail);
  EXPECT_FALSE(hover.isSettled());  // the panel still to hide
  EXPECT_TRUE(hover.step(3.1, exists).hideDetail);
  EXPECT_TRUE(hover.isSettled());  // the tool tip stays while the pointer does
  // Back on the item and resting, then the item is deleted: nothing is shown for it.
  hover.moved(b, {}, 4.0);
  EXPECT_FALSE(hover.isSettled());
  EXPECT_TRUE(hover.step(4.05, exists).hideTooltip);
  grid.setItems({a});
  EXPECT_FALSE(hover.step(6.0, exists).showDetail);
  EXPECT_TRUE(hover.isSettled());
  // Leaving hides the panel.
  hover.moved(a, {}, 6.0);
  EXPECT_EQ(hover.step(7.1, exists).showDetail, a);
  hover.left(7.2);
  EXPECT_FALSE(hover.isSettled());
  EXPECT_TRUE(hover.step(7.25, exists).hideDetail);
  EXPECT_TRUE(hover.isSettled());
}

TEST(BinHoverTrackerTest, PanelAndTooltipPlacement) {
  const QRectF screen(0, 0, 1000, 800);
  const QSizeF panel(280, 330);
  struct Case {
    QPointF centre;
    QPointF origin;
  };
  const Case cases[] = {
      {{300, 200}, {412.5, 200}},              // right of the thumbnail, top at its centre
      {{700, 200}, {700 - 112.5 - 280, 200}},  // would leave the screen: to the left
      {{300, 600}, {412.5, 800 - 330 - 10}},   // kept 10 above the bottom
      {{300, -50}, {412.5, 10}},               // centre above the screen: 10 below its top
  };
  for (const Case &c : cases) {
    EXPECT_EQ(BinHoverTracker::detailOrigin(c.centre, screen, panel), c.origin)
        << c.centre.x() << "," << c.centre.y();
  }
  // A second screen to the right.
  EXPECT_EQ(BinHoverTracker::detailOrigin({1300, 200}, QRectF(1000, 0, 800, 600), panel),
            QPointF(1412.5, 200));
  // Inside the history window (676 x 520 at 100, 50) where it fits, never over the thumbnail.
  const QRectF window(100, 50, 676, 520);
  const Case inWindow[] = {
      {{170, 150}, {282.5, 150}},               // beside it, as on the screen
      {{420, 150}, {776 - 10 - 280, 150}},      // neither side has room: along the right edge
      {{545, 150}, {545 - 112.5 - 280, 150}},   // the left side has room
      {{420, 450}, {486, 570 - 10 - 330}},      // kept inside the bottom edge
  };
  for (const Case &c : inWindow) {
    EXPECT_EQ(BinHoverTracker::detailOrigin(c.centre, window, screen, panel), c.origin)
        << c.centre.x() << "," << c.centre.y();
  }
  // A window narrower than the panel beside a thumbnail: placed as on the screen.
  EXPECT_EQ(BinHoverTracker::detailOrigin({300, 200}, QRectF(100, 50, 400, 520), screen, panel),
            QPointF(412.5, 200));
  EXPECT_EQ(BinHoverTracker::tooltipOrigin({100, 100}, false), QPointF(112, 173));
  EXPECT_EQ(BinHoverTracker::tooltipOrigin({100, 100}, true), QPointF(67, 173));
}

}  // namespace
}  // namespace vesk
