#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "history/BinItem.h"
#include "history/BinItemRep.h"

namespace vesk {

// The history grid without its view: the cells of the items that pass the filter, in the chosen
// order, laid out for the view's width; the selection; the current cell, which the keys act from;
// and what a click or a key asks for. The selection and the current cell are held by item, not by
// cell, so when the cells are rebuilt (a delete or a share landed) they follow their items; a
// current cell that left hands its place to the cell now there. An item's cell and whether it is
// selected are found by hash, never by walking the cells or the selection, so a key or a click
// costs at most one pass over what it changes, Shift+End over 100,000 items included. GUI thread.
class BinGrid {
 public:
  enum Filter { Images = 1, Videos = 6, Both = 7 };
  enum class Sort { Date = 0, Size = 1 };

  // What a press on the grid, or a key, asks for.
  struct Click {
    enum class Kind { None, SelectionChanged, Edit, Share, Delete };
    Kind kind = Kind::None;
    BinItem::Ptr item;                // Edit, Share; for a selection, the current cell
    std::vector<BinItem::Ptr> items;  // Delete
    std::vector<QRectF> dirty;        // what to repaint
    bool repaintAll = false;          // more cells changed than are listed: repaint all shown
  };

  // The size of the small thumbnail an item is laid out with; empty when none is loaded.
  using ImageSizeSource = std::function<QSizeF(const BinItem &)>;
  explicit BinGrid(ImageSizeSource imageSize = {});

  // The item list of the store, in the order it keeps them (oldest first).
  void setItems(std::vector<BinItem::Ptr> items);
  // The view's width; true when the layout changed (columns).
  bool setViewWidth(double width);
  int filter() const { return mFilter; }
  // Empties the selection; a different filter rebuilds the cells.
  void setFilter(int filter);
  Sort sort() const { return mSort; }
  void setSort(Sort sort);

  // In index order: index 0, the newest or largest, first.
  const std::vector<std::unique_ptr<BinItemRep>> &cells() const { return mCells; }
  BinItemRep *cellForItem(const BinItem *item) const;
  int columns() const { return mColumns; }
  int rows() const { return mRows; }
  // Rows x 127 + 20.
  double viewHeight() const { return mRows * BinItemRep::kCellHeight + 20; }

  bool isSelected(const BinItem *item) const;
  bool multipleSelected() const { return mSelection.size() > 1; }
  std::size_t selectedCount() const { return mSelection.size(); }
  // In the order selected.
  const std::vector<BinItem::Ptr> &selectedItems() const { return mSelection; }
  // What changed in the selection since the last call (or the last rebuild of the cells): the
  // items that joined (true) or left (false) it, or, when more than kChangesListed did, none
  // listed and `many` set. Each item listed is one of the grid's until its cells are rebuilt.
  struct SelectionChanges {
    bool many = false;
    std::vector<std::pair<const BinItem *, bool>> items;
  };
  SelectionChanges takeSelectionChanges();
  static constexpr std::size_t kChangesListed = 64;
  void deselectAll();
  // A press at `point` with `clickCount` clicks, Shift held or not.
  Click mouseDown(QPointF point, int clickCount, bool shift);
  // The tool-tip text of the button under the point ("View", "Share", "Delete") and its cell, or
  // the cell under the point without text, or neither.
  struct Hover {
    BinItemRep *cell = nullptr;
    QString text;
  };
  Hover hoverAt(QPointF point) const;

  // The keys. A move goes from the current cell (from before the first cell when there is none)
  // to a neighbour in reading order, the cell above or below (below the last full row, the last
  // cell), or the first or last cell, and then selects that cell alone (Select, the arrows alone),
  // the cells from the anchor to it (Extend, with Shift) or nothing (FocusOnly, with Ctrl).
  enum class Move { Left, Right, Up, Down, First, Last };
  enum class MoveMode { Select, Extend, FocusOnly };
  Click moveCurrent(Move move, MoveMode mode);
  // Space: the current cell (the first when there is none) joins or leaves the selection, as a
  // Shift-click on it does.
  Click toggleCurrent();
  // Return: the current cell opens, as a double click on it does.
  Click openCurrent() const;
  // Delete: the selection is to be deleted, as its Delete button asks.
  Click deleteSelection() const;
  // The cell the keys act from (the one last clicked, acted on or moved to); null for none.
  BinItemRep *currentCell() const;

  // Lays every cell out again with the image sizes of now (a thumbnail loaded).
  void refreshImageSizes();

 private:
  void rebuildCells();
  void sortCells();
  void pruneSelection();
  int indexOf(const std::weak_ptr<BinItem> &item) const;
  void setCurrent(const BinItem::Ptr &item, bool anchor);
  // The selection changes only through these, which keep the list, the marks and the record of
  // changes together.
  void select(const BinItem::Ptr &item);
  void unselect(const BinItem::Ptr &item);
  void setSelection(const std::vector<BinItem::Ptr> &items);
  void clearSelection();
  void noteChange(const BinItem *item, bool wasSelected);
  // The cells of `items` to be repainted; beyond kDirtyCellsListed, all that are shown.
  void addDirty(Click &click, const std::vector<BinItem::Ptr> &items) const;
  static constexpr std::size_t kDirtyCellsListed = 256;

  ImageSizeSource mImageSize;
  std::vector<BinItem::Ptr> mItems;
  std::vector<std::unique_ptr<BinItemRep>> mCells;
  // Each item with a cell: the cell (which keeps its address when sorted) and the selection it
  // was last selected in (selected while that is mSelectionStamp, so emptying the selection is
  // one step). Made anew with the cells; the keys are items of mCells, alive while they are here.
  struct Place {
    BinItemRep *cell = nullptr;
    std::uint64_t selectedIn = 0;
  };
  std::unordered_map<const BinItem *, Place> mPlaces;
  std::uint64_t mSelectionStamp = 1;
  // The items whose selection changed since takeSelectionChanges, each with whether it was
  // selected before; none once more than kChangesListed changed (mManyChanged).
  std::vector<std::pair<const BinItem *, bool>> mChanges;
  bool mManyChanged = false;
  // In the order selected; each has a place marked selected. Pruned with every rebuild of the
  // cells, so it keeps no item the history let go of beyond that.
  std::vector<BinItem::Ptr> mSelection;
  std::weak_ptr<BinItem> mCurrent;
  std::weak_ptr<BinItem> mAnchor;  // where an extended selection starts
  double mViewWidth = 0;
  int mColumns = 1;
  int mRows = 0;
  int mFilter = Both;
  Sort mSort = Sort::Date;
};

}  // namespace vesk
