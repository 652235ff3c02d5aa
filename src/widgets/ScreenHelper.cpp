/*
 * Answers which screen holds a point or rectangle, and whether a rectangle's screens have a
 * compositing manager. The lookups over a span of ScreenFrame do the work and return indices. The
 * live forms build those frames with currentScreenFrames() and map an index back through
 * orderedScreens(); both list the primary screen first, so one index names the same screen in
 * each.
 */
#include "widgets/ScreenHelper.h"

#include "platform/ScreenGeometry.h"
#include "platform/X11Access.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <X11/Xlib.h>
#include <algorithm>

namespace vesk::ScreenHelper {
namespace {

// VisibleFrame measures the frame's visibleFrame (built from availableGeometry); any other value
// measures the whole frame.
const QRectF &areaOf(const ScreenFrame &s, ScreenArea area) {
  return area == ScreenArea::VisibleFrame ? s.visibleFrame : s.frame;
}

// Adds half a point on every side, so a point on the far edge that half-open containment would
// drop still counts. For a frame 1920 wide at x 0, x = 1920 falls inside the grown bound of
// 1920.5.
QRectF grown(const QRectF &r) { return r.adjusted(-0.5, -0.5, 0.5, 0.5); }

// Zero or negative width or height makes a rect empty, and the helpers below then answer false.
bool isEmpty(const QRectF &r) { return r.width() <= 0 || r.height() <= 0; }

// The X screen number from X11Access, or 0 when it gives none.
int xScreenNumber() { return X11Access::defaultScreen().value_or(0); }

}  // namespace

bool pointInRect(QPointF p, const QRectF &r) {
  // Half-open: for a rect at 0 that is 100 wide, x = 0 is inside and x = 100 is not.
  return !isEmpty(r) && p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() >= r.top() &&
         p.y() < r.top() + r.height();
}

bool rectContainsRect(const QRectF &outer, const QRectF &inner) {
  // Edges may coincide, so a rect equal to `outer` is contained.
  return !isEmpty(inner) && inner.left() >= outer.left() && inner.top() >= outer.top() &&
         inner.left() + inner.width() <= outer.left() + outer.width() &&
         inner.top() + inner.height() <= outer.top() + outer.height();
}

bool rectsIntersect(const QRectF &a, const QRectF &b) {
  // Strict comparisons, so rects that only share an edge, such as x 0 to 100 and x 100 to 200, do
  // not intersect.
  return !isEmpty(a) && !isEmpty(b) && a.left() < b.left() + b.width() && b.left() < a.left() + a.width() &&
         a.top() < b.top() + b.height() && b.top() < a.top() + a.height();
}

std::optional<std::size_t> screenContainingPoint(std::span<const ScreenFrame> screens, QPointF point,
                                                 ScreenArea area) {
  for (std::size_t i = 0; i < screens.size(); ++i) {
    // The first match wins. Grown neighbours overlap by one point, so a point on a shared edge
    // goes to the earlier screen (the primary one for the live screens).
    if (pointInRect(point, grown(areaOf(screens[i], area)))) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> screenContainingRect(std::span<const ScreenFrame> screens, const QRectF &rect,
                                                ScreenArea area) {
  for (std::size_t i = 0; i < screens.size(); ++i) {
    if (rectContainsRect(areaOf(screens[i], area), rect)) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> screenHoldingMostOfRect(std::span<const ScreenFrame> screens, const QRectF &rect,
                                                   ScreenArea area) {
  std::optional<std::size_t> best;
  double bestArea = 0;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    // Screens that only touch the rect are skipped. Without this, one could become best with an
    // area of 0.
    if (!rectsIntersect(areaOf(screens[i], area), rect)) continue;
    const QRectF shared = areaOf(screens[i], area).intersected(rect);
    // The strict > keeps the first of equal areas.
    if (const double size = shared.width() * shared.height(); !best || size > bestArea) {
      best = i;
      bestArea = size;
    }
  }
  return best;
}

std::vector<std::size_t> screensIntersectingRect(std::span<const ScreenFrame> screens, const QRectF &rect,
                                                 ScreenArea area) {
  std::vector<std::size_t> hits;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    if (rectsIntersect(areaOf(screens[i], area), rect)) hits.push_back(i);
  }
  return hits;
}

bool screensContainRect(std::span<const ScreenFrame> screens, const QRectF &rect) {
  const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
  // Only the corners are tested, so a rect whose corners each lie on some screen passes whatever
  // lies between them.
  for (QPointF corner : {QPointF(x, y), QPointF(x + w, y), QPointF(x, y + h), QPointF(x + w, y + h)}) {
    if (!screenContainingPoint(screens, corner, ScreenArea::Frame)) return false;
  }
  return true;
}

double rightMostBound(std::span<const ScreenFrame> screens) {
  // Starting at 0 gives 0 for no screens or for frames wholly left of 0.
  double right = 0;
  for (const ScreenFrame &s : screens) right = std::max(right, s.frame.x() + s.frame.width());
  return right;
}

bool screensWithRectCanUseOpenGLAcceleration(std::span<const ScreenFrame> screens, const QRectF &rect,
                                             const std::function<bool(int)> &isComposited) {
  const std::vector<std::size_t> hits = screensIntersectingRect(screens, rect, ScreenArea::Frame);
  // Needed because all_of over no hits would answer true.
  if (hits.empty()) return false;
  return std::all_of(hits.begin(), hits.end(),
                     [&](std::size_t i) { return isComposited(screens[i].screenNumber); });
}

std::vector<QScreen *> orderedScreens() {
  std::vector<QScreen *> screens;
  QScreen *primary = QGuiApplication::primaryScreen();
  // With no primary screen the list is Qt's order alone.
  if (primary) screens.push_back(primary);
  for (QScreen *s : QGuiApplication::screens()) {
    if (s != primary) screens.push_back(s);
  }
  return screens;
}

std::vector<ScreenFrame> currentScreenFrames() {
  // Every frame gets the same number, the display's default X screen.
  const int number = xScreenNumber();
  std::vector<ScreenFrame> frames;
  for (QScreen *s : orderedScreens()) {
    frames.push_back({ScreenGeometry::qtToYUp(QRectF(s->geometry())),
                      ScreenGeometry::qtToYUp(QRectF(s->availableGeometry())), number});
  }
  return frames;
}

QScreen *screenContainingPoint(QPointF point, ScreenArea area) {
  const auto i = screenContainingPoint(currentScreenFrames(), point, area);
  return i ? orderedScreens()[*i] : nullptr;
}

QScreen *screenContainingRect(const QRectF &rect, ScreenArea area) {
  const auto i = screenContainingRect(currentScreenFrames(), rect, area);
  return i ? orderedScreens()[*i] : nullptr;
}

std::vector<QScreen *> screensIntersectingRect(const QRectF &rect, ScreenArea area) {
  const std::vector<QScreen *> all = orderedScreens();
  std::vector<QScreen *> hits;
  for (std::size_t i : screensIntersectingRect(currentScreenFrames(), rect, area)) hits.push_back(all[i]);
  return hits;
}

bool screensContainRect(const QRectF &rect) { return screensContainRect(currentScreenFrames(), rect); }

double rightMostBound() { return rightMostBound(currentScreenFrames()); }

bool screensWithRectCanUseOpenGLAcceleration(const QRectF &rect) {
  return screensWithRectCanUseOpenGLAcceleration(currentScreenFrames(), rect, compositingManagerRunning);
}

void centreOnPrimaryScreen(QWidget &window) {
  // Makes size() the size hint before the window is placed.
  window.adjustSize();
  const QScreen *screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // An 800x600 window on an available area of 1920x1040 at 0,0 gets its top left at 560,220.
  QRect frame(QPoint(), window.size());
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

bool compositingManagerRunning(int screenNumber) {
  const auto display = X11Access::display();
  // With no display the answer is false, which is the answer off X11.
  if (!display) return false;
  // For screen 0 the selection is _NET_WM_CM_S0.
  const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
  const Atom selection = XInternAtom(*display, name.constData(), False);
  return selection != None && XGetSelectionOwner(*display, selection) != None;
}

}  // namespace vesk::ScreenHelper
