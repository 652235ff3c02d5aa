#pragma once

#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class QScreen;
class QWidget;

namespace vesk {

// One screen as the lookups see it, in y-up global coordinates (points, y up).
struct ScreenFrame {
  QRectF frame;
  QRectF visibleFrame;
  int screenNumber = 0;  // the X screen whose compositing manager decides about translucency
};

enum class ScreenArea { Frame, VisibleFrame };

// Which screen holds a point or a rectangle. Every lookup comes in two forms: over a given list of
// screen frames (so tests use made-up layouts) answering an index into it, and over the live
// screens (primary first, then Qt's order) answering the QScreen. Containment is half-open (a rect
// holds its left and bottom edges, not its right and top ones); empty rects contain and intersect
// nothing.
namespace ScreenHelper {

// Rect helpers with the lookups' rules.
bool pointInRect(QPointF point, const QRectF &rect);
bool rectContainsRect(const QRectF &outer, const QRectF &inner);
bool rectsIntersect(const QRectF &a, const QRectF &b);

// The first screen whose area, grown by 0.5 on every side, contains the point.
std::optional<std::size_t> screenContainingPoint(std::span<const ScreenFrame> screens, QPointF point,
                                                 ScreenArea area = ScreenArea::Frame);
// The first screen whose area (not grown) wholly contains the rect.
std::optional<std::size_t> screenContainingRect(std::span<const ScreenFrame> screens, const QRectF &rect,
                                                ScreenArea area = ScreenArea::Frame);
// The screen whose area holds the largest part of the rect (the first of equals); none when the
// rect meets no screen.
std::optional<std::size_t> screenHoldingMostOfRect(std::span<const ScreenFrame> screens, const QRectF &rect,
                                                   ScreenArea area = ScreenArea::Frame);
// Every screen whose area intersects the rect, in screen order.
std::vector<std::size_t> screensIntersectingRect(std::span<const ScreenFrame> screens, const QRectF &rect,
                                                 ScreenArea area = ScreenArea::Frame);
// Each corner of the rect lies on some screen's frame grown by 0.5 (not necessarily the same one).
bool screensContainRect(std::span<const ScreenFrame> screens, const QRectF &rect);
// The largest right edge of any frame; 0 when that is negative or there is no screen.
double rightMostBound(std::span<const ScreenFrame> screens);
// At least one screen's frame intersects the rect and every such screen's X screen has a
// compositing manager (asked in order; the first "no" ends it).
bool screensWithRectCanUseOpenGLAcceleration(std::span<const ScreenFrame> screens, const QRectF &rect,
                                             const std::function<bool(int screenNumber)> &isComposited);

// The live screens, primary first, and their frames in y-up global coordinates (same order).
std::vector<QScreen *> orderedScreens();
std::vector<ScreenFrame> currentScreenFrames();

QScreen *screenContainingPoint(QPointF point, ScreenArea area = ScreenArea::Frame);
QScreen *screenContainingRect(const QRectF &rect, ScreenArea area = ScreenArea::Frame);
std::vector<QScreen *> screensIntersectingRect(const QRectF &rect, ScreenArea area = ScreenArea::Frame);
bool screensContainRect(const QRectF &rect);
double rightMostBound();
bool screensWithRectCanUseOpenGLAcceleration(const QRectF &rect);

// Moves the top-level `window`, at its size hint, to the middle of the primary screen's visible
// area: a window placed by the program knows its frame before the window manager answers, so a
// sheet opened over it at once is centred on it.
void centreOnPrimaryScreen(QWidget &window);

// Whether a compositing manager runs for X screen `screenNumber` (it owns _NET_WM_CM_S<n>), which
// is what makes translucent windows work. False off X11.
bool compositingManagerRunning(int screenNumber);

}  // namespace ScreenHelper
}  // namespace vesk
