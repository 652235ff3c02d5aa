/*
 * Exposes the history grid to assistive tools as a list whose first children are its cells, in
 * grid order, followed by the widget's own accessible children. Cell interfaces are created lazily
 * in child(), registered with Qt's accessibility registry and cached by id in mCells; dropCells
 * deletes them. cellsRenewed drops the cached cells of a view after its cells are rebuilt and
 * posts a reorder event, while cellChanged and selectionChangedWithin post events for one cell or
 * for the whole list. installBinViewAccessibility registers a factory so Qt builds this list
 * interface for a BinView.
 */
#include "history/BinViewAccessible.h"

#include <QAccessible>

#include "core/Localization.h"
#include "history/BinView.h"

namespace vesk {
namespace {

// The cell's actions as assistive tools name them, with what each does.
struct CellActionName {
  QString name;
  BinView::CellAction action;
};

// Built once on first call; its order is the order actionNames reports, and doAction matches by
// name, so the names must stay distinct.
const std::vector<CellActionName> &cellActions() {
  static const std::vector<CellActionName> actions = {
      {QAccessibleActionInterface::setFocusAction(), BinView::CellAction::Select},
      {QStringLiteral("View"), BinView::CellAction::View},
      {QStringLiteral("Share"), BinView::CellAction::Share},
      {QStringLiteral("Delete"), BinView::CellAction::Delete},
  };
  return actions;
}

// One cell. It knows its view and its place; it stays valid while the view has that many cells
// and is replaced whenever the cells are rebuilt. Its actions are selecting it (the standard
// set-focus action, which a screen reader's "grab focus" sends) and its View, Share and Delete.
class BinCellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  BinCellAccessible(BinView *view, int index) : mView(view), mIndex(index) {}

  // Valid only while the view lives and still has a cell at mIndex: after a rebuild to 5 cells,
  // the interface for index 7 answers every query with empty text, an empty rect or an invalid
  // state.
  bool isValid() const override {
    return mView && std::size_t(mIndex) < mView->grid().cells().size();
  }
  // No QObject stands behind a cell, so Qt knows it only through the id it was registered under.
  QObject *object() const override { return nullptr; }
  const BinView *view() const { return mView.data(); }
  int index() const { return mIndex; }
  QWindow *window() const override { return mView ? mView->window()->windowHandle() : nullptr; }
  QAccessibleInterface *parent() const override {
    return mView ? QAccessible::queryAccessibleInterface(mView.data()) : nullptr;
  }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  void setText(QAccessible::Text, const QString &) override {}

  QString text(QAccessible::Text t) const override {
    const BinItemRep *cell = this->cell();
    if (!cell) return {};
    if (t == QAccessible::Name) return BinItemRep::displayName(*cell->binItem());
    if (t == QAccessible::Description) return BinView::accessibleDescription(*cell->binItem());
    return {};
  }

  // The selection frame is in view coordinates; it is rounded outward and moved to screen
  // coordinates, because assistive tools work in global rectangles (childAt maps the other way).
  QRect rect() const override {
    const BinItemRep *cell = this->cell();
    if (!cell) return {};
    const QRect frame = cell->selectionFrame().toAlignedRect();
    return QRect(mView->mapToGlobal(frame.topLeft()), frame.size());
  }

  void *interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                : nullptr;
  }

  QStringList actionNames() const override {
    QStringList names;
    for (const CellActionName &action : cellActions()) names << action.name;
    return names;
  }
  // The set-focus action reads as "Select"; the other names are looked up as they stand in the
  // Vesk context.
  QString localizedActionName(const QString &name) const override {
    return name == QAccessibleActionInterface::setFocusAction() ? localizedString("Select", "Vesk")
                                                                : localizedString(name.toUtf8().constData(), "Vesk");
  }
  QStringList keyBindingsForAction(const QString &) const override { return {}; }
  void doAction(const QString &name) override {
    if (!isValid()) return;
    for (const CellActionName &action : cellActions()) {
      // Last: the view may rebuild its cells, and drop this interface with them.
      if (action.name == name) return mView->actOnCell(mIndex, action.action);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State state;
    const BinItemRep *cell = this->cell();
    state.selectable = true;
    state.focusable = true;
    if (!cell) {
      state.invalid = true;
      return state;
    }
    state.selected = mView->grid().isSelected(cell->binItem().get());
    // Focused only while the view itself holds keyboard focus and this cell's item is the view's
    // current cell.
    state.focused = mView->hasFocus() && mView->focusItem() == cell->binItem();
    // A cell scrolled out of the visible region, or every cell while the view is hidden, is
    // reported both invisible and offscreen.
    const bool shown = mView->isVisible() &&
                       mView->visibleRegion().intersects(cell->selectionFrame().toAlignedRect());
    state.invisible = !shown;
    state.offscreen = !shown;
    return state;
  }

 private:
  const BinItemRep *cell() const {
    return isValid() ? mView->grid().cells()[std::size_t(mIndex)].get() : nullptr;
  }

  QPointer<BinView> mView;
  int mIndex;
};

}  // namespace

BinViewAccessible::BinViewAccessible(BinView *view) : QAccessibleWidget(view, QAccessible::List) {}

// Deletes the cell interfaces this list registered, so none stay in Qt's registry after the list
// is gone.
BinViewAccessible::~BinViewAccessible() { dropCells(); }

BinView *BinViewAccessible::view() const { return static_cast<BinView *>(widget()); }

int BinViewAccessible::cellCount() const { return int(view()->grid().cells().size()); }

void BinViewAccessible::dropCells() {
  // An id of 0 is a slot child() has not filled yet.
  for (QAccessible::Id id : mCells) {
    if (id) QAccessible::deleteAccessibleInterface(id);
  }
  mCells.clear();
}

// Drops the cached cells only when the view's interface is a BinViewAccessible; the reorder event
// then tells tools to read the children again.
void BinViewAccessible::cellsRenewed(BinView &view) {
  if (auto *self =
          dynamic_cast<BinViewAccessible *>(QAccessible::queryAccessibleInterface(&view))) {
    self->dropCells();
  }
  QAccessibleEvent event(&view, QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&event);
}

// Asking the list for the child registers the cell's interface if needed; nothing is sent when the
// item has no cell or the view has no interface.
void BinViewAccessible::cellChanged(BinView &view, const BinItem &item, QAccessible::Event event) {
  const BinItemRep *cell = view.grid().cellForItem(&item);
  QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view);
  QAccessibleInterface *child = cell && list ? list->child(cell->index()) : nullptr;
  if (!child) return;
  QAccessibleEvent changed(child, event);
  QAccessible::updateAccessibility(&changed);
}

void BinViewAccessible::selectionChangedWithin(BinView &view) {
  QAccessibleEvent changed(&view, QAccessible::SelectionWithin);
  QAccessible::updateAccessibility(&changed);
}

// Cells come first: with 12 cells and 3 widget children, indexes 0 to 11 are cells and 12 to 14
// the widgets.
int BinViewAccessible::childCount() const { return cellCount() + QAccessibleWidget::childCount(); }

QAccessibleInterface *BinViewAccessible::child(int index) const {
  const int cells = cellCount();
  if (index < 0) return nullptr;
  if (index >= cells) return QAccessibleWidget::child(index - cells);
  // A cell count that no longer matches the cache, as after a rebuild not announced through
  // cellsRenewed, discards every old id, since an index may now stand for another item.
  if (mCells.size() != std::size_t(cells)) {
    const_cast<BinViewAccessible *>(this)->dropCells();
    mCells.assign(std::size_t(cells), 0);
  }
  QAccessible::Id &id = mCells[std::size_t(index)];
  // Registered on first request; the registry keeps it until dropCells deletes it.
  if (!id) id = QAccessible::registerAccessibleInterface(new BinCellAccessible(view(), index));
  return QAccessible::accessibleInterface(id);
}

int BinViewAccessible::indexOfChild(const QAccessibleInterface *child) const {
  if (!child) return -1;
  // A cell knows its place: one of ours when this list registered it there.
  if (const auto *cell = dynamic_cast<const BinCellAccessible *>(child)) {
    const std::size_t i = std::size_t(cell->index());
    const bool ours = cell->view() == view() && i < mCells.size() && mCells[i] &&
                      QAccessible::accessibleInterface(mCells[i]) == child;
    return ours ? int(i) : -1;
  }
  // Other children are the widget's own, numbered after the cells.
  const int own = QAccessibleWidget::indexOfChild(child);
  return own < 0 ? -1 : cellCount() + own;
}

QAccessibleInterface *BinViewAccessible::childAt(int x, int y) const {
  const QPoint local = view()->mapFromGlobal(QPoint(x, y));
  const auto &cells = view()->grid().cells();
  // Frames are tried in index order, so the first frame holding the point wins; a point outside
  // every frame goes to the widget's children.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i]->selectionFrame().contains(local)) return child(int(i));
  }
  return QAccessibleWidget::childAt(x, y);
}

void installBinViewAccessibility() {
  // The static initializer runs the lambda once, so the factory is installed only once however
  // often this is called.
  static const bool installed = [] {
    QAccessible::installFactory(
        [](const QString &className, QObject *object) -> QAccessibleInterface * {
          if (className == QLatin1String("vesk::BinView") && object && object->isWidgetType()) {
            return new BinViewAccessible(static_cast<BinView *>(object));
          }
          return nullptr;
        });
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace vesk
