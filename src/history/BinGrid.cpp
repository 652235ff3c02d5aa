/*
 * Holds the grid model. setItems stores the store's list, and rebuildCells turns it into cells for
 * the items passing the filter, sorts them and rebuilds the item-to-place hash. It then prunes the
 * selection and gives a lost current cell's index to the cell now there. The selection is a vector
 * plus a per-place stamp: isSelected is one hash lookup, and clearing is one stamp increment.
 * Every change goes through select, unselect, setSelection or clearSelection, which note
 * before-states for takeSelectionChanges. mouseDown and the key handlers return a Click naming the
 * action and the cell rectangles to repaint, gathered before and after the selection changes.
 */
#include "history/BinGrid.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vesk {

BinGrid::BinGrid(ImageSizeSource imageSize) : mImageSize(std::move(imageSize)) {}

void BinGrid::setItems(std::vector<BinItem::Ptr> items) {
  mItems = std::move(items);
  rebuildCells();
}

bool BinGrid::setViewWidth(double width) {
  mViewWidth = width;
  // A width of 2.5 cells gives 2 columns, and a width under one cell still gives 1.
  const int columns = std::max(1, int(width / BinItemRep::kCellWidth));
  if (columns == mColumns) return false;
  mColumns = columns;
  // Rows round up: 7 cells in 3 columns make 3 rows. Each cell then gets its index again with the
  // new column count, so its position follows.
  mRows = (int(mCells.size()) + mColumns - 1) / mColumns;
  for (const auto &cell : mCells) cell->setIndex(cell->index(), mColumns);
  return true;
}

void BinGrid::setFilter(int filter) {
  // deselectAll runs even for an unchanged filter, so picking the same filter still clears the
  // selection, the current cell and the anchor.
  deselectAll();
  if (filter == mFilter) return;  // the same cells: a large history is not laid out again
  mFilter = filter;
  rebuildCells();
}

void BinGrid::setSort(Sort sort) {
  mSort = sort;
  // Only the order changes. The hash points at cells, which keep their addresses as they move in
  // the vector.
  sortCells();
}

void BinGrid::rebuildCells() {
  // Taken as an index before the cells are cleared, since the current item's cell is gone
  // afterwards.
  const int currentWas = indexOf(mCurrent);
  mCells.clear();
  mPlaces.clear();
  mChanges.clear();  // the cells are new: their states are read again
  mManyChanged = false;
  // From last to first: the running count gives the newest-added item the lowest index before
  // sorting, which keeps equal keys in that order.
  for (auto it = mItems.rbegin(); it != mItems.rend(); ++it) {
    const BinItem::Ptr &item = *it;
    if (!item) continue;
    const int kind = item->isVideo() ? Videos : Images;
    // The filter is a bit mask: an image (1) fails Videos (6), and a video (6) fails Images (1);
    // both pass Both (7).
    if ((kind & mFilter) == 0) continue;
    const QSizeF size = mImageSize ? mImageSize(*item) : QSizeF();
    mCells.push_back(std::make_unique<BinItemRep>(int(mCells.size()), item, mColumns, size));
    // selectedIn 0 never equals the stamp, which starts at 1 and only grows, so each new place
    // starts unselected.
    mPlaces.emplace(item.get(), Place{mCells.back().get(), 0});
  }
  mRows = (int(mCells.size()) + mColumns - 1) / mColumns;
  sortCells();
  pruneSelection();
  // The keys go on from the place of a current cell that left (deleted from the keys, say).
  if (currentWas >= 0 && !currentCell()) {
    if (mCells.empty()) {
      mCurrent.reset();
    } else {
      // The index is clamped to the last cell. If the current item at index 9 of 10 cells goes, 9
      // cells remain and index 8 becomes current and the anchor.
      setCurrent(mCells[std::size_t(std::min(currentWas, int(mCells.size()) - 1))]->binItem(),
                 true);
    }
  }
}

void BinGrid::sortCells() {
  // Each cell's key is read once (a record's date is read under its lock and converted), not in
  // every one of the sort's comparisons: a history of 100,000 items sorts in milliseconds.
  struct Keyed {
    qint64 key;
    std::unique_ptr<BinItemRep> cell;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(mCells.size());
  for (std::unique_ptr<BinItemRep> &cell : mCells) {
    const BinItem::Ptr &item = cell->binItem();
    const qint64 key =
        mSort == Sort::Size ? item->mediaByteCount() : item->mediaDate().toMSecsSinceEpoch();
    keyed.push_back({key, std::move(cell)});
  }
  // Largest or newest first; stable, so equal keys keep the order the cells were made in.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const Keyed &a, const Keyed &b) { return a.key > b.key; });
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    mCells[i] = std::move(keyed[i].cell);
    mCells[i]->setIndex(int(i), mColumns);
  }
}

void BinGrid::refreshImageSizes() {
  // Without a size source there is nothing to refresh.
  if (!mImageSize) return;
  for (const auto &cell : mCells) {
    const QSizeF size = mImageSize(*cell->binItem());
    // Only cells whose size changed are laid out again.
    if (size != cell->imageSize()) cell->setImageSize(size, mColumns);
  }
}

void BinGrid::pruneSelection() {
  // The places are new and unmarked: those still with a cell are marked again.
  std::erase_if(mSelection, [this](const BinItem::Ptr &item) {
    const auto place = mPlaces.find(item.get());
    if (place == mPlaces.end() || place->second.selectedIn == mSelectionStamp) return true;
    place->second.selectedIn = mSelectionStamp;
    return false;
  });
}

BinItemRep *BinGrid::cellForItem(const BinItem *item) const {
  const auto place = mPlaces.find(item);
  return place == mPlaces.end() ? nullptr : place->second.cell;
}

bool BinGrid::isSelected(const BinItem *item) const {
  const auto place = mPlaces.find(item);
  return place != mPlaces.end() && place->second.selectedIn == mSelectionStamp;
}

void BinGrid::noteChange(const BinItem *item, bool wasSelected) {
  // Once many is set, no item is tracked until takeSelectionChanges resets it.
  if (mManyChanged) return;
  if (std::ranges::any_of(mChanges, [item](const auto &change) { return change.first == item; }))
    return;  // what it was before is noted already
  // The 65th distinct item switches to many and drops the list.
  if (mChanges.size() == kChangesListed) {
    mManyChanged = true;
    mChanges.clear();
    return;
  }
  mChanges.emplace_back(item, wasSelected);
}

BinGrid::SelectionChanges BinGrid::takeSelectionChanges() {
  SelectionChanges changes;
  changes.many = std::exchange(mManyChanged, false);
  for (const auto &[item, wasSelected] : mChanges) {
    // An item that changed and changed back (selected, then unselected) is left out. The listed
    // flag is the item's new state.
    if (isSelected(item) != wasSelected) changes.items.emplace_back(item, !wasSelected);
  }
  mChanges.clear();
  return changes;
}

void BinGrid::select(const BinItem::Ptr &item) {
  const auto place = mPlaces.find(item.get());
  // An item without a cell, or one already selected, changes nothing and is not noted.
  if (place == mPlaces.end() || place->second.selectedIn == mSelectionStamp) return;
  noteChange(item.get(), false);
  place->second.selectedIn = mSelectionStamp;
  mSelection.push_back(item);
}

void BinGrid::unselect(const BinItem::Ptr &item) {
  const auto place = mPlaces.find(item.get());
  if (place == mPlaces.end() || place->second.selectedIn != mSelectionStamp) return;
  noteChange(item.get(), true);
  // Setting 0 unmarks the item whatever the stamp. std::erase is one pass over the selection.
  place->second.selectedIn = 0;
  std::erase(mSelection, item);
}

void BinGrid::setSelection(const std::vector<BinItem::Ptr> &items) {
  clearSelection();
  mSelection.reserve(items.size());
  for (const BinItem::Ptr &item : items) select(item);
}

void BinGrid::clearSelection() {
  if (mSelection.empty()) return;
  // Listing each item would overflow the record anyway, so many is set at once.
  if (mSelection.size() > kChangesListed) {
    mManyChanged = true;
    mChanges.clear();
  } else {
    for (const BinItem::Ptr &item : mSelection) noteChange(item.get(), true);
  }
  ++mSelectionStamp;  // every mark of the old selection is stale at once
  mSelection.clear();
}

void BinGrid::addDirty(Click &click, const std::vector<BinItem::Ptr> &items) const {
  if (click.repaintAll) return;
  // More than 256 items repaint everything rather than being listed.
  if (items.size() > kDirtyCellsListed) {
    click.repaintAll = true;
    click.dirty.clear();
    return;
  }
  for (const BinItem::Ptr &item : items) {
    if (BinItemRep *cell = cellForItem(item.get())) click.dirty.push_back(cell->dirtyRect());
  }
}

void BinGrid::deselectAll() {
  clearSelection();
  mCurrent.reset();
  mAnchor.reset();
}

int BinGrid::indexOf(const std::weak_ptr<BinItem> &item) const {
  // lock on an expired pointer gives null, which is never a key, so a gone item has index -1.
  const BinItemRep *cell = cellForItem(item.lock().get());
  return cell ? cell->index() : -1;
}

BinItemRep *BinGrid::currentCell() const { return cellForItem(mCurrent.lock().get()); }

void BinGrid::setCurrent(const BinItem::Ptr &item, bool anchor) {
  mCurrent = item;
  if (anchor) mAnchor = item;
}

BinGrid::Click BinGrid::mouseDown(QPointF point, int clickCount, bool shift) {
  Click click;
  // Collects the selection's rectangles as they are at the call, so it is called before the
  // selection changes.
  const auto dirtyOfSelection = [this, &click] { addDirty(click, mSelection); };
  BinItemRep *hitCell = nullptr;
  BinItemRep::Hit hit;
  for (const auto &cell : mCells) {
    hit = cell->hitTest(point);
    if (!hit.any()) continue;
    // Buttons count only on selected cells. On an unselected cell the press counts only if it hits
    // the frame; otherwise the search goes on to later cells.
    if (!isSelected(cell->binItem().get())) hit.button1 = hit.button2 = hit.button3 = false;
    if (hit.any()) {
      hitCell = cell.get();
      break;
    }
  }
  if (!hitCell) {
    if (!mSelection.empty()) {
      dirtyOfSelection();
      clearSelection();
      click.kind = Click::Kind::SelectionChanged;
    }
    return click;
  }
  const BinItem::Ptr &item = hitCell->binItem();
  const bool several = multipleSelected();
  // A double click on a frame edits, even while several are selected.
  if (hit.frame && clickCount > 1) return {Click::Kind::Edit, item, {}, {}};
  if (hit.button1) {
    // With several selected, the first button deletes them all. For a single selection it edits,
    // which is what hoverAt calls "View".
    if (several) return {Click::Kind::Delete, nullptr, selectedItems(), {}};
    return {Click::Kind::Edit, item, {}, {}};
  }
  // The second and third buttons do nothing while several are selected: the press falls through to
  // selecting.
  if (hit.button2 && !several) {
    // An item tweeted, or one without a profile, opens in its editor rather than going out again.
    const CaptureInfo::Ptr &record = item->captureInfo();
    if (record->profileSpecificInfo().contains(QStringLiteral("tweet")) ||
        record->profileGUID().isEmpty()) {
      return {Click::Kind::Edit, item, {}, {}};
    }
    return {Click::Kind::Share, item, {}, {}};
  }
  if (hit.button3 && !several) return {Click::Kind::Delete, nullptr, selectedItems(), {}};

  // Selecting: the cells whose look changes are repainted.
  click.kind = Click::Kind::SelectionChanged;
  click.item = item;
  setCurrent(item, true);
  const bool selected = isSelected(item.get());
  // A plain press on a selected cell keeps the whole selection. Only an unselected cell replaces
  // it.
  if (!shift) {
    if (!selected) {
      dirtyOfSelection();
      setSelection({item});
    }
    click.dirty.push_back(hitCell->dirtyRect());
  } else if (!selected) {
    // With several already selected, only the new cell changes look. With one or none, the cells
    // already selected redraw too, as a count of one and of several draw different button rows.
    if (several) {
      click.dirty.push_back(hitCell->dirtyRect());
    } else {
      dirtyOfSelection();
      click.dirty.push_back(hitCell->dirtyRect());
    }
    select(item);
  } else {
    // The count may drop from several to one, so every selected cell is repainted.
    dirtyOfSelection();
    unselect(item);
  }
  return click;
}

BinGrid::Click BinGrid::moveCurrent(Move move, MoveMode mode) {
  const int count = int(mCells.size());
  if (count == 0) return {};
  const int from = indexOf(mCurrent);
  int to = from;
  if (from < 0) {
    // With no current cell, Last goes to the end and every other move goes to index 0.
    to = move == Move::Last ? count - 1 : 0;
  } else {
    switch (move) {
      case Move::Left:
        to = std::max(0, from - 1);
        break;
      case Move::Right:
        to = std::min(count - 1, from + 1);
        break;
      case Move::Up:
        if (from >= mColumns) to = from - mColumns;
        break;
      case Move::Down:
        if (from + mColumns < count) {
          to = from + mColumns;
        } else if ((count - 1) / mColumns > from / mColumns) {
          to = count - 1;  // the last row is short: its last cell
        }
        break;
      case Move::First:
        to = 0;
        break;
      case Move::Last:
        to = count - 1;
        break;
    }
  }
  const BinItem::Ptr target = mCells[std::size_t(to)]->binItem();
  if (mode == MoveMode::FocusOnly) {
    // The selection stays, and so does the look of its cells: only the focus ring moves.
    if (to == from) return {};
    Click click{Click::Kind::SelectionChanged, target, {}, {}};
    if (BinItemRep *old = currentCell()) click.dirty.push_back(old->dirtyRect());
    setCurrent(target, true);
    click.dirty.push_back(mCells[std::size_t(to)]->dirtyRect());
    return click;
  }
  std::vector<BinItem::Ptr> selection;
  if (mode == MoveMode::Select) {
    selection = {target};
  } else {
    int anchor = indexOf(mAnchor);
    // With no anchor (its item gone), the walk starts from the current cell, or from the target
    // when there is none.
    if (anchor < 0) anchor = from < 0 ? to : from;
    const int step = anchor <= to ? 1 : -1;
    selection.reserve(std::size_t(std::abs(to - anchor)) + 1);
    // The walk is inclusive in either direction: anchor 5 to target 2 gives 5, 4, 3, 2.
    for (int i = anchor;; i += step) {
      selection.push_back(mCells[std::size_t(i)]->binItem());
      if (i == to) break;
    }
    mAnchor = mCells[std::size_t(anchor)]->binItem();
  }
  // Comparing the vectors costs one pass over the selection.
  if (to == from && selection == selectedItems()) return {};  // at the edge: nothing changes
  Click click{Click::Kind::SelectionChanged, target, {}, {}};
  // The old selection is gathered before setSelection and the new one after, so cells leaving and
  // joining are both repainted.
  addDirty(click, mSelection);
  if (BinItemRep *old = currentCell()) click.dirty.push_back(old->dirtyRect());
  setSelection(selection);
  // Extend keeps the anchor, so further Shift moves grow from the same start.
  setCurrent(target, mode != MoveMode::Extend);
  addDirty(click, selection);
  click.dirty.push_back(mCells[std::size_t(to)]->dirtyRect());
  return click;
}

BinGrid::Click BinGrid::toggleCurrent() {
  if (mCells.empty()) return {};
  BinItemRep *cell = currentCell();
  // With no current cell, the first cell is toggled and becomes current.
  if (!cell) cell = mCells.front().get();
  const BinItem::Ptr item = cell->binItem();
  Click click{Click::Kind::SelectionChanged, item, {}, {}};
  // Every selected cell is repainted: one or several selected draw different button rows.
  const auto dirtyOfSelection = [this, &click] { addDirty(click, mSelection); };
  dirtyOfSelection();
  if (isSelected(item.get())) {
    unselect(item);
  } else {
    select(item);
  }
  setCurrent(item, true);
  // Gathered again after the change, as the count may have crossed between one and several.
  dirtyOfSelection();
  click.dirty.push_back(cell->dirtyRect());
  return click;
}

BinGrid::Click BinGrid::openCurrent() const {
  const BinItemRep *cell = currentCell();
  // With no current cell, the Click has kind None and asks for nothing.
  if (!cell) return {};
  return {Click::Kind::Edit, cell->binItem(), {}, {}};
}

BinGrid::Click BinGrid::deleteSelection() const {
  if (mSelection.empty()) return {};
  return {Click::Kind::Delete, nullptr, selectedItems(), {}};
}

BinGrid::Hover BinGrid::hoverAt(QPointF point) const {
  const bool several = multipleSelected();
  for (const auto &cell : mCells) {
    const BinItemRep::Hit hit = cell->hitTest(point);
    // A frame hit returns its cell without text, whether selected or not, and ends the search.
    if (hit.frame) return {cell.get(), {}};
    if (!hit.any() || !isSelected(cell->binItem().get())) continue;
    // With several selected, only the first button has a tip; the other buttons let the search go
    // on.
    if (several) {
      if (hit.button1) return {cell.get(), QStringLiteral("Delete")};
    } else if (hit.button1) {
      return {cell.get(), QStringLiteral("View")};
    } else if (hit.button2) {
      return {cell.get(), QStringLiteral("Share")};
    } else if (hit.button3) {
      return {cell.get(), QStringLiteral("Delete")};
    }
  }
  return {};
}

}  // namespace vesk
