#pragma once

#include "widgets/ScreenHelper.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <span>

namespace vesk {

// Where an editor window goes and how big it is, for a capture of `contentSize` points (y-up
// global coordinates). The content sits 12 from the window's left and 84 from its bottom; the
// window is 24 wider and 118 taller than the content, at least `minContentWidth` wide and
// `minContentHeight` + 22 tall (a small capture is centred in that area). The window and the
// share control's panel at its lower edge keep inside the visible frame of the capture's screen
// (the one that holds the most of it; the main one when it is on none). A capture too big for the
// visible frame scrolls in the direction it overflows (or, with the debug switch, is scaled down).
struct EditorWindowLayout {
  static constexpr double kContentLeft = 12;
  static constexpr double kContentBottom = 84;
  static constexpr double kExtraWidth = 24;
  static constexpr double kExtraHeight = 118;
  static constexpr double kBaseMinContentHeight = 210;
  static constexpr double kBaseMinContentWidth = 370;

  struct Input {
    QSizeF contentSize;
    QPointF requestedOrigin;
    double minContentHeight = kBaseMinContentHeight;
    double minContentWidth = kBaseMinContentWidth;
    // The share control's own placement rule beside a rectangle: the panel's frame.
    std::function<QRectF(const QRectF &windowRect)> placeShareControl;
    double scrollerWidth = 15;
    bool scaleInsteadOfScroll = false;
    // Room kept free left of the window for a panel that slides out of its left edge (the tool
    // palette), so the window never has to move past the screen's right edge to make room for it.
    double leftReserve = 0;
    // The docked launcher's window (y-up), which the window and its panel keep clear of: the
    // largest part of the visible frame beside it is theirs.
    std::optional<QRectF> launcherFrame = std::nullopt;
  };

  QRectF windowFrame;
  // The content's (or the scroll view's) frame inside the window, from its lower-left corner.
  QRectF contentFrame;
  // What shows of the content (the scroll view's document area when scrolling).
  QSizeF visibleContentSize;
  double scale = 1.0;
  bool scrollsHorizontally = false;
  bool scrollsVertically = false;
  QRectF shareControlFrame;

  bool scrolls() const { return scrollsHorizontally || scrollsVertically; }

  // `screens` in the system's order, the main screen first.
  static EditorWindowLayout compute(std::span<const ScreenFrame> screens, const Input &input);

  // The largest part of `visible` above, below, left or right of `taken`; `visible` itself when
  // they do not meet.
  static QRectF besideOf(const QRectF &visible, const QRectF &taken);

  // On the main screen's frame: x centred when the rectangle starts inside it and fits, else the
  // frame's left edge; y likewise.
  static QPointF centeredOriginFittingInMainDisplay(const QRectF &rect, const QRectF &mainFrame);
};

}  // namespace vesk
