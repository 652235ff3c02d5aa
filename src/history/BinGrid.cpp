#include "history/BinGrid.h"

#include <algorithm>

namespace vesk {

BinGrid::BinGrid(ImageSizeSource imageSize) : mImageSize(std::move(imageSize)) {}

void BinGrid::setItems(std::vector<BinItem::Ptr> items) {
  mItems = std::move(items);
  rebuildCells();
}

bool BinGrid::setViewWidth(double width) {
  mViewWidth = width;
  const int columns = std::max(1, int(width / BinItemRep::kCellWidth));
  if (columns == mColumns) return false;
  mColumns = columns;
  mRows = (int(mCells.size()) + mColumns - 1) / mColumns;
  for (const auto &cell : mCells) cell->setIndex(cell->index(), mColumns);
  return true;
}

void BinGrid::setFilter(int filter) {
  deselectAll();
  if (filter == mFilter) return;  // the same cells: a large history is not laid out again
  mFilter = filter;
  rebuildCells();
}

void BinGrid::setSort(Sort sort) {
  mSort = sort;
  sortCells();
}

void BinGrid::rebuildCells() {
  const int currentWas = indexOf(mCurrent);
  mCells.clear();
  // From last to first: the running count gives the newest-added item the lowest index before
  // sorting, which keeps equal keys in that order.
  for (auto it = mItems.rbegin(); it != mItems.rend(); ++it) {
    const BinItem::Ptr &item = *it;
    if (!item) continue;
    const int kind = item->isVideo() ? Videos : Images;
    if ((kind & mFilter) == 0) continue;
    const QSizeF size = mImageSize ? mImageSize(*item) : QSizeF();
    mCells.push_back(std::make_unique<BinItemRep>(int(mCells.size()), item, mColumns, size));
  }
  mRows = (int(mCells.size()) + mColumns - 1) / mColumns;
  sortCells();
  pruneSelection();
  // The keys go on from the place of a current cell that left (deleted from the keys, say).
  if (currentWas >= 0 && !currentCell()) {
    if (mCells.empty()) {
      mCurrent.reset();
    } else {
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
  if (!mImageSize) return;
  for (const auto &cell : mCells) {
    const QSizeF size = mImageSize(*cell->binItem());
    if (size != cell->imageSize()) cell->setImageSize(size, mColumns);
  }
}

void BinGrid::pruneSelection() {
  std::erase_if(mSelection, [this](const std::weak_ptr<BinItem> &weak) {
    const BinItem::Ptr item = weak.lock();
    return !item || cellForItem(item.get()) == nullptr;
  });
}

BinItemRep *BinGrid::cellForItem(const BinItem *item) const {
  for (const auto &cell : mCells) {
    if (cell->binItem().get() == item) return cell.get();
  }
  return nullptr;
}

bool BinGrid::isSelected(const BinItem *item) const {
  return std::ranges::any_of(mSelection,
                             [item](const auto &weak) { return weak.lock().get() == item; });
}

std::vector<BinItem::Ptr> BinGrid::selectedItems() const {
  std::vector<BinItem::Ptr> items;
  for (const auto &weak : mSelection) {
    if (BinItem::Ptr item = weak.lock()) items.push_back(std::move(item));
  }
  return items;
}

void BinGrid::deselectAll() {
  mSelection.clear();
  mCurrent.reset();
  mAnchor.reset();
}

int BinGrid::indexOf(const std::weak_ptr<BinItem> &item) const {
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
  const auto dirtyOfSelection = [this, &click] {
    for (const auto &item : selectedItems()) {
      if (BinItemRep *cell = cellForItem(item.get())) click.dirty.push_back(cell->dirtyRect());
    }
  };
  BinItemRep *hitCell = nullptr;
  BinItemRep::Hit hit;
  for (const auto &cell : mCells) {
    hit = cell->hitTest(point);
    if (!isSelected(cell->binItem().get())) hit.button1 = hit.button2 = hit.button3 = false;
    if (hit.any()) {
      hitCell = cell.get();
      break;
    }
  }
  if (!hitCell) {
    if (!mSelection.empty()) {
      dirtyOfSelection();
      mSelection.clear();
      click.kind = Click::Kind::SelectionChanged;
    }
    return click;
  }
  const BinItem::Ptr &item = hitCell->binItem();
  const bool several = multipleSelected();
  if (hit.frame && clickCount > 1) return {Click::Kind::Edit, item, {}, {}};
  if (hit.button1) {
    if (several) return {Click::Kind::Delete, nullptr, selectedItems(), {}};
    return {Click::Kind::Edit, item, {}, {}};
  }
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
  if (!shift) {
    if (!selected) {
      dirtyOfSelection();
      mSelection.assign(1, item);
    }
    click.dirty.push_back(hitCell->dirtyRect());
  } else if (!selected) {
    if (several) {
      click.dirty.push_back(hitCell->dirtyRect());
    } else {
      dirtyOfSelection();
      click.dirty.push_back(hitCell->dirtyRect());
    }
    mSelection.push_back(item);
  } else {
    dirtyOfSelection();
    std::erase_if(mSelection, [&](const auto &weak) { return weak.lock() == item; });
  }
  return click;
}

BinGrid::Click BinGrid::moveCurrent(Move move, MoveMode mode) {
  const int count = int(mCells.size());
  if (count == 0) return {};
  const int from = indexOf(mCurrent);
  int to = from;
  if (from < 0) {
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
  std::vector<BinItem::Ptr> selection;
  switch (mode) {
    case MoveMode::Select:
      selection = {target};
      break;
    case MoveMode::Extend: {
      int anchor = indexOf(mAnchor);
      if (anchor < 0) anchor = from < 0 ? to : from;
      const int step = anchor <= to ? 1 : -1;
      for (int i = anchor;; i += step) {
        selection.push_back(mCells[std::size_t(i)]->binItem());
        if (i == to) break;
      }
      mAnchor = mCells[std::size_t(anchor)]->binItem();
      break;
    }
    case MoveMode::FocusOnly:
      selection = selectedItems();
      break;
  }
  if (to == from && selection == selectedItems()) return {};  // at the edge: nothing changes
  Click click{Click::Kind::SelectionChanged, target, {}, {}};
  const auto dirtyOf = [this, &click](const std::vector<BinItem::Ptr> &items) {
    for (const auto &item : items) {
      if (BinItemRep *cell = cellForItem(item.get())) click.dirty.push_back(cell->dirtyRect());
    }
  };
  dirtyOf(selectedItems());
  if (BinItemRep *old = currentCell()) click.dirty.push_back(old->dirtyRect());
  mSelection.assign(selection.begin(), selection.end());
  setCurrent(target, mode != MoveMode::Extend);
  dirtyOf(selection);
  click.dirty.push_back(mCells[std::size_t(to)]->dirtyRect());
  return click;
}

BinGrid::Click BinGrid::toggleCurrent() {
  if (mCells.empty()) return {};
  BinItemRep *cell = currentCell();
  if (!cell) cell = mCells.front().get();
  const BinItem::Ptr item = cell->binItem();
  Click click{Click::Kind::SelectionChanged, item, {}, {}};
  // Every selected cell is repainted: one or several selected draw different button rows.
  const auto dirtyOfSelection = [this, &click] {
    for (const auto &selected : selectedItems()) {
      if (BinItemRep *other = cellForItem(selected.get()))
        click.dirty.push_back(other->dirtyRect());
    }
  };
  dirtyOfSelection();
  if (isSelected(item.get())) {
    std::erase_if(mSelection, [&](const auto &weak) { return weak.lock() == item; });
  } else {
    mSelection.push_back(item);
  }
  setCurrent(item, true);
  dirtyOfSelection();
  click.dirty.push_back(cell->dirtyRect());
  return click;
}

BinGrid::Click BinGrid::openCurrent() const {
  const BinItemRep *cell = currentCell();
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
    if (hit.frame) return {cell.get(), {}};
    if (!isSelected(cell->binItem().get())) continue;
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
