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
  mSelection.clear();
  if (filter == mFilter) return;  // the same cells: a large history is not laid out again
  mFilter = filter;
  rebuildCells();
}

void BinGrid::setSort(Sort sort) {
  mSort = sort;
  sortCells();
}

void BinGrid::rebuildCells() {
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

void BinGrid::deselectAll() { mSelection.clear(); }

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
