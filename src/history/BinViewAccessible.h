#pragma once

#include <QAccessibleWidget>
#include <vector>

namespace vesk {

class BinItem;
class BinView;

// The history grid for assistive tools: a list whose first children are its cells in index order
// (index 0, the newest or largest, first), followed by the view's own buttons. A cell is named by
// its item's title (else its file name), described by kind, size and date, and its rectangle is
// its frame on screen; its actions select it (set focus) and View, Share or Delete it. The cell
// interfaces are made anew after every rebuild of the grid.
class BinViewAccessible : public QAccessibleWidget {
 public:
  explicit BinViewAccessible(BinView *view);
  ~BinViewAccessible() override;

  // The grid's cells changed: the old cell interfaces go.
  static void cellsRenewed(BinView &view);
  // Tells assistive tools of `event` (SelectionAdd, SelectionRemove, Focus) on the cell of `item`;
  // nothing when no cell shows it.
  static void cellChanged(BinView &view, const BinItem &item, QAccessible::Event event);
  // Tells assistive tools that the selection among the cells changed, without naming them: for a
  // change of many cells, which they read again from the cells' states.
  static void selectionChangedWithin(BinView &view);

  int childCount() const override;
  QAccessibleInterface *child(int index) const override;
  int indexOfChild(const QAccessibleInterface *child) const override;
  QAccessibleInterface *childAt(int x, int y) const override;

 private:
  BinView *view() const;
  void dropCells();
  int cellCount() const;

  mutable std::vector<QAccessible::Id> mCells;  // one per cell, made when first asked for
};

// Makes Qt use BinViewAccessible for every BinView.
void installBinViewAccessibility();

}  // namespace vesk
