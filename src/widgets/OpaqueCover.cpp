/*
 * Works out which parts of a widget are hidden by opaque widgets painted above it.
 * opaqueDescendants collects a subtree's opaque area, and hiddenFromAbove applies this to each
 * sibling stacked later.
 */
#include "widgets/OpaqueCover.h"

#include <QWidget>

namespace vesk::OpaqueCover {

QRegion opaqueDescendants(const QWidget &root) {
  QRegion opaque;
  for (const QWidget *child : root.findChildren<QWidget *>()) {
    if (!child->testAttribute(Qt::WA_OpaquePaintEvent) || !child->isVisibleTo(&root)) continue;
    QRect shown = child->rect();
    const QWidget *w = child;
    // Walks up to root, clipping to each parent's rect. Reaching a window first means the child
    // sits in a window of its own, and it is dropped.
    for (; w != &root && !w->isWindow(); w = w->parentWidget())
      shown = shown.translated(w->pos()).intersected(w->parentWidget()->rect());
    if (w == &root) opaque += shown;
  }
  return opaque;
}

QRegion hiddenFromAbove(const QWidget &widget) {
  const QWidget *parent = widget.parentWidget();
  if (parent == nullptr || widget.isWindow()) return {};
  QRegion hidden;
  const QObjectList &siblings = parent->children();
  // Children are stacked in their order: those after `widget` paint over it.
  for (qsizetype i = siblings.indexOf(&widget) + 1; i > 0 && i < siblings.size(); ++i) {
    const auto *sibling = qobject_cast<const QWidget *>(siblings.at(i));
    if (sibling == nullptr || sibling->isWindow() || !sibling->isVisibleTo(parent)) continue;
    const QRegion opaque = sibling->testAttribute(Qt::WA_OpaquePaintEvent)
                               ? QRegion(sibling->rect())
                               : opaqueDescendants(*sibling);
    hidden += opaque.translated(sibling->pos());
  }
  return hidden.translated(-widget.pos()) & widget.rect();
}

}  // namespace vesk::OpaqueCover
