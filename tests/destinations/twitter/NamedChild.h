#pragma once

// The Twitter views' controls, found by their accessible names as a screen reader would.

#include <QString>
#include <QWidget>

namespace vesk::test {

template <typename Widget>
Widget *named(QWidget *view, const QString &name) {
  for (Widget *widget : view->findChildren<Widget *>())
    if (widget->accessibleName() == name) return widget;
  return nullptr;
}

}  // namespace vesk::test
