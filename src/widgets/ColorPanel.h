#pragma once

#include <QColor>
#include <QPointer>
#include <functional>

class QColorDialog;
class QObject;
class QWidget;

namespace vesk {

// The one shared colour panel (a non-modal colour dialog with opacity). A colour well that opens it
// becomes its target and gets every change; each change also goes to the first responder (the
// widget that had the focus outside the panel) when that is a SelectiveColorWellTextView, which
// decides for itself whether to take it. GUI thread only.
class ColorPanel {
 public:
  using ChangeHandler = std::function<void(const QColor &)>;

  static ColorPanel &shared();

  // Shows the panel with `color` in front, making `target` the receiver of its changes.
  void orderFront(const QColor &color, QObject *target, ChangeHandler onChange);
  // Closes the panel; its target no longer counts as active.
  void orderOut();
  // The current target, while the panel is visible; null otherwise.
  QObject *activeTarget() const;
  QColor color() const;
  // Sends `color` as if the user had picked it in the panel.
  void setColor(const QColor &color);

 private:
  ColorPanel() = default;
  QColorDialog &dialog();
  void deliver(const QColor &color);

  QPointer<QColorDialog> mDialog;
  QPointer<QObject> mTarget;
  ChangeHandler mOnChange;
  QPointer<QWidget> mFirstResponder;
  bool mQuiet = false;
};

}  // namespace vesk
