#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>

namespace vesk {

// The move and grow-box resize of a ResizeableBorderlessWindow, free of widgets so its clamps can
// be tested. Everything is y up: frames and pointer positions in y-up global coordinates, the
// click point relative to the window's bottom-left corner.
class BorderlessDragTracker {
 public:
  static constexpr QSizeF kGrowControlSize{16, 16};

  enum class Movable { No, Yes };
  enum class Resizable { No, Yes };

  struct Limits {
    QSizeF minimumSize{0, 0};
    QSizeF maximumSize{16777215, 16777215};
    QRectF visibleFrame;           // work area of the window's screen
    bool onPrimaryScreen = false;  // the menu-bar screen: the top edge stays below its work area
  };

  struct Step {
    enum class Kind { Moved, Resized } kind;
    QRectF frame;
  };

  // Lets the owner adjust a size the drag proposes (as a window delegate may).
  using ResizeFilter = std::function<QSizeF(QSizeF)>;

  void mouseDown(QPointF clickInWindow, const QRectF &frame, Movable movable);
  // One drag step with the pointer at `pointer`; the new frame, or nothing when it stays put.
  std::optional<Step> drag(QPointF pointer, const QRectF &frame, Resizable resizable,
                           const Limits &limits, const ResizeFilter &filter = {});
  void mouseUp();

  bool nowResizing() const { return mNowResizing; }
  bool nowMoving() const { return mNowMoving; }
  // The grow box in window coordinates for a window of `frameSize`; empty when not resizable.
  static QRectF growBox(QSizeF frameSize, Resizable resizable);

 private:
  bool mNowResizing = false;
  bool mNowMoving = false;
  QPointF mCursorLoc;     // at mouse-down: distance from the right edge, height above the bottom
  QPointF mGrowStartLoc;  // pointer relative to the window's origin at the previous step
};

}  // namespace vesk
