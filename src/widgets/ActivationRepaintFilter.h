#pragma once

#include <QObject>

class QWidget;

namespace vesk {

// Keeps widgets whose drawing does not depend on whether their window is active from repainting
// when it becomes or stops being active. Qt repaints on that every widget whose palette's Active
// and Inactive groups differ (the application's do), and a repaint of a parent repaints all its
// children: for a window-sized canvas, a copy of the whole capture to the screen each time. The
// watched widgets' children still hear of it and repaint as they would (a text field, scroll
// bars). Watch only widgets that draw no palette colour that differs between the groups.
// GUI thread only.
class ActivationRepaintFilter : public QObject {
 public:
  using QObject::QObject;

  void watch(QWidget &widget);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
};

}  // namespace vesk
