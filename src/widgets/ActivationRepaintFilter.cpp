#include "widgets/ActivationRepaintFilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace vesk {

void ActivationRepaintFilter::watch(QWidget &widget) { widget.installEventFilter(this); }

bool ActivationRepaintFilter::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::WindowActivate && event->type() != QEvent::WindowDeactivate)
    return QObject::eventFilter(watched, event);
  // What QWidget::event does with it but the repaint: pass it on to the shown children.
  const QObjectList children = watched->children();
  for (QObject *child : children) {
    auto *widget = qobject_cast<QWidget *>(child);
    if (widget && widget->isVisible() && !widget->isWindow()) QCoreApplication::sendEvent(widget, event);
  }
  return true;
}

}  // namespace vesk
