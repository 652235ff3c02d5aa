#pragma once

#include "widgets/BorderlessDragTracker.h"
#include "widgets/BorderlessWindow.h"

namespace vesk {

// A borderless window that the user moves by dragging its background and resizes from a 16 x 16
// grow box at its lower right corner. Clicks that no child widget takes reach it.
class ResizeableBorderlessWindow : public BorderlessWindow {
  Q_OBJECT
 public:
  explicit ResizeableBorderlessWindow(
      const QRectF &contentRect = {},
      const QString &windowName = QStringLiteral("ResizeableBorderlessWindow"),
      QWidget *parent = nullptr);

  void setResizable(BorderlessDragTracker::Resizable resizable) { mResizable = resizable; }
  void setMovableByWindowBackground(BorderlessDragTracker::Movable movable) { mMovable = movable; }

  // Restores the frame saved under `name` and saves the frame there after each drag.
  void setFrameAutosaveName(const QString &name);

 protected:
  // Called with the grow box (window coordinates, y up) after each resize step; for subclasses.
  virtual void drawResizeControlInRect(const QRectF &growBox) {}
  // Lets a subclass adjust the size a resize step proposes.
  virtual QSizeF windowWillResize(QSizeF proposed) { return proposed; }

  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  BorderlessDragTracker::Limits dragLimits() const;

  BorderlessDragTracker mTracker;
  BorderlessDragTracker::Resizable mResizable = BorderlessDragTracker::Resizable::No;
  BorderlessDragTracker::Movable mMovable = BorderlessDragTracker::Movable::No;
  QString mAutosaveName;
};

}  // namespace vesk
