#pragma once

#include "capturekit/Object.h"

#include <QPoint>
#include <QRect>

namespace vesk {

// Where on the X screen (device pixels, origin top-left of the root window) the recorded rectangle
// starts for the next frame. A fixed position by default; `FollowCursorPosition` moves with the
// pointer. Asked on the capture thread.
class CapturePosition : public virtual Object {
 public:
  explicit CapturePosition(QPoint origin) : mOrigin(origin) {}
  // `pointer` is where the pointer is now (root coordinates).
  virtual QPoint originFor(QPoint pointer) const { return mOrigin; }
  // Whether `originFor` needs the pointer's position.
  virtual bool followsPointer() const { return false; }
  QPoint origin() const { return mOrigin; }

 protected:
  QPoint mOrigin;
};

// Keeps the pointer in the middle of a width x height window, which stays inside `screen`.
class FollowCursorPosition : public CapturePosition {
 public:
  FollowCursorPosition(QRect screen, int width, int height)
      : CapturePosition(screen.topLeft()), mScreen(screen), mWidth(width), mHeight(height) {}
  bool followsPointer() const override { return true; }
  QPoint originFor(QPoint pointer) const override {
    const int x = std::clamp(pointer.x() - mWidth / 2, mScreen.left(), std::max(mScreen.left(), mScreen.left() + mScreen.width() - mWidth));
    const int y = std::clamp(pointer.y() - mHeight / 2, mScreen.top(), std::max(mScreen.top(), mScreen.top() + mScreen.height() - mHeight));
    return {x, y};
  }

 private:
  QRect mScreen;
  int mWidth;
  int mHeight;
};

}  // namespace vesk
