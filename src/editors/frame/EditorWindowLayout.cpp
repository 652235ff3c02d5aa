#include "editors/frame/EditorWindowLayout.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

double topOf(const QRectF &r) { return r.y() + r.height(); }
double rightOf(const QRectF &r) { return r.x() + r.width(); }

}  // namespace

QPointF EditorWindowLayout::centeredOriginFittingInMainDisplay(const QRectF &rect,
                                                               const QRectF &mainFrame) {
  const double x = rect.x() >= mainFrame.x() && rect.width() <= mainFrame.width()
                       ? mainFrame.x() + mainFrame.width() / 2 - rect.width() / 2
                       : mainFrame.x();
  const double y = rect.y() >= mainFrame.y() && rect.height() <= mainFrame.height()
                       ? mainFrame.y() + mainFrame.height() / 2 - rect.height() / 2
                       : mainFrame.y();
  return {x, y};
}

QRectF EditorWindowLayout::besideOf(const QRectF &visible, const QRectF &taken) {
  if (!visible.intersects(taken)) return visible;
  const QRectF parts[] = {
      QRectF(visible.x(), visible.y(), visible.width(), taken.y() - visible.y()),
      QRectF(visible.x(), topOf(taken), visible.width(), topOf(visible) - topOf(taken)),
      QRectF(visible.x(), visible.y(), taken.x() - visible.x(), visible.height()),
      QRectF(rightOf(taken), visible.y(), rightOf(visible) - rightOf(taken), visible.height()),
  };
  QRectF best = visible;
  double bestArea = -1;
  for (const QRectF &part : parts) {
    if (part.width() <= 0 || part.height() <= 0) continue;
    if (const double area = part.width() * part.height(); area > bestArea) {
      best = part;
      bestArea = area;
    }
  }
  return best;
}

EditorWindowLayout EditorWindowLayout::compute(std::span<const ScreenFrame> screens,
                                               const Input &input) {
  EditorWindowLayout layout;
  const double w = input.contentSize.width();
  const double h = input.contentSize.height();
  const QRectF mainFrame = screens.empty() ? QRectF() : screens.front().frame;
  const QRectF mainVisible = screens.empty() ? QRectF() : screens.front().visibleFrame;

  // Origin: a position that is not positive stands only when it is real and on a screen.
  QPointF origin = input.requestedOrigin;
  if (origin.x() <= 0 || origin.y() <= 0) {
    const bool keep = origin != QPointF(0, 0) &&
                      ScreenHelper::screenContainingRect(screens, QRectF(origin, input.contentSize));
    if (!keep) {
      origin = centeredOriginFittingInMainDisplay(QRectF(origin, input.contentSize), mainFrame);
    }
  }

  // Size, with a small capture centred in the least area. The offset comes from the size before
  // it was raised to the least one: the gap is split evenly above and below.
  double windowHeight = h + kExtraHeight;
  double offsetY = kContentBottom;
  if (windowHeight < input.minContentHeight + 22) {
    offsetY = std::floor((input.minContentHeight - (windowHeight - 22)) / 2) + kContentBottom;
    windowHeight = input.minContentHeight + 22;
  }
  double windowWidth = w + kExtraWidth;
  double offsetX = kContentLeft;
  if (windowWidth < input.minContentWidth) {
    offsetX = std::floor((input.minContentWidth - windowWidth) / 2) + kContentLeft;
    windowWidth = input.minContentWidth;
  }
  QRectF window(origin, QSizeF(windowWidth, windowHeight));
  // The screen of the capture, also when the window is too big for what is left of it there (a
  // capture near its edge, or reaching onto a neighbour): the window is then moved onto it below.
  auto holder = ScreenHelper::screenContainingRect(screens, window);
  if (!holder) holder = ScreenHelper::screenHoldingMostOfRect(screens, QRectF(origin, input.contentSize));
  QRectF V = holder ? screens[*holder].visibleFrame : mainVisible;
  if (input.launcherFrame && V.intersects(*input.launcherFrame)) V = besideOf(V, *input.launcherFrame);
  // The visible frame (or the part beside the launcher) may begin right of or above where the
  // capture was.
  window.moveLeft(std::max(window.x(), V.x()));
  window.moveTop(std::max(window.y(), V.y()));

  // The share control beside the window, kept in the visible frame; the window's lower edge meets
  // the panel's.
  QRectF panel = input.placeShareControl ? input.placeShareControl(window)
                                         : QRectF(window.topLeft(), QSizeF(0, 0));
  panel.moveTop(std::max(panel.y(), V.y()));
  panel.moveLeft(std::max(panel.x(), V.x()));
  if (rightOf(panel) > rightOf(V)) {
    panel.moveLeft(rightOf(V) - panel.width() - 8);
  }
  window.moveTop(panel.y());

  double scale = 1.0;
  // Vertical fit: move down, or shrink and scroll.
  if (topOf(window) > topOf(V)) {
    if (topOf(V) - window.height() > V.y() + panel.height()) {
      window.moveTop(topOf(V) - window.height());
    } else {
      window.setHeight(topOf(V) - 8 - window.y());
      scale = (window.height() - kExtraHeight) / h;
      layout.scrollsVertically = true;
    }
  }
  // Horizontal fit: move left, or narrow and scroll, keeping the left panel's room free (H).
  const double reserve = std::clamp(input.leftReserve, 0.0, std::max(0.0, V.width() / 2));
  const QRectF H = V.adjusted(reserve, 0, 0, 0);
  if (reserve > 0 && window.x() < H.x()) window.moveLeft(H.x());
  if (rightOf(window) > rightOf(H)) {
    if (rightOf(H) - window.width() > H.x() + 64) {
      window.moveLeft(rightOf(H) - window.width());
    } else if (reserve > 0) {
      window.moveLeft(H.x());
      window.setWidth(H.width() - 8);
      scale = std::min(scale, (window.width() - kExtraWidth) / w);
      layout.scrollsHorizontally = true;
    } else {
      window.moveLeft(V.x() + 80);
      window.setWidth(V.width() - 144);
      scale = std::min(scale, (window.width() - kExtraWidth) / w);
      layout.scrollsHorizontally = true;
    }
  }

  if (input.scaleInsteadOfScroll && scale != 1.0 && scale > 0) {
    window.setHeight(scale * h + kExtraHeight);
    window.setWidth(scale * w + kExtraWidth);
    layout.scale = scale;
    layout.scrollsHorizontally = layout.scrollsVertically = false;
    offsetX = kContentLeft;
    offsetY = kContentBottom;
  } else if (layout.scrollsHorizontally != layout.scrollsVertically) {
    // One scroll bar takes room from the other direction: grow the window by it, or scroll both.
    const double bar = input.scrollerWidth + 2;
    if (layout.scrollsHorizontally) {
      window.setHeight(window.height() + bar);
      if (topOf(window) > topOf(V)) window.moveTop(topOf(V) - window.height());
      if (window.y() < V.y()) {
        window.setHeight(window.height() - bar);
        window.moveTop(std::max(V.y(), topOf(V) - window.height()));
        layout.scrollsVertically = true;
      }
    } else {
      window.setWidth(window.width() + bar);
      if (rightOf(window) > rightOf(H)) window.moveLeft(rightOf(H) - window.width());
      if (window.x() < H.x()) {
        window.setWidth(window.width() - bar);
        window.moveLeft(std::max(H.x(), rightOf(H) - window.width()));
        layout.scrollsHorizontally = true;
      }
    }
  }

  const double areaWidth = window.width() - kExtraWidth;
  const double areaHeight = window.height() - kExtraHeight;
  if (layout.scrolls()) {
    layout.contentFrame = QRectF(kContentLeft, kContentBottom, areaWidth, areaHeight);
    layout.visibleContentSize = QSizeF(std::min(w, areaWidth), std::min(h, areaHeight));
  } else {
    const QSizeF shown(w * layout.scale, h * layout.scale);
    layout.contentFrame = QRectF(QPointF(offsetX, offsetY), shown);
    layout.visibleContentSize = shown;
  }
  // The panel follows the window's lower edge.
  panel.moveTop(window.y());
  layout.windowFrame = window;
  layout.shareControlFrame = panel;
  return layout;
}

}  // namespace vesk
