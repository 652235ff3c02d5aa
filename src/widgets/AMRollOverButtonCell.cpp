/*
 * The roll-over button's drawing and press logic, without a widget. A State chooses one of three
 * Looks, and a cached Layout for the frame size, title and font gives the background paths, the
 * text rectangle and the menu arrow. drawWithFrame fills the shadow, background, arrow and title
 * in that order. pressAt, eventWhileHeld and menuIsDue time a held press against mNow, which tests
 * can replace.
 */
#include "widgets/AMRollOverButtonCell.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <chrono>
#include <cmath>

#include "widgets/AMAdditions.h"
#include "widgets/AMShading.h"
#include "widgets/PathShapes.h"
#include "widgets/PillMetrics.h"

namespace vesk {

namespace {

// Point size when set, else pixel size, used as a plain number to scale the arrow and its room.
double fontSize(const QFont &font) {
  return font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
}

// Seconds on the monotonic clock; only differences between readings are used.
double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A shadow's offset is y-up (negative y falls below); the widget's y runs down.
QPointF widgetOffset(const ShadowStyle &shadow) { return {shadow.offset.x(), -shadow.offset.y()}; }

}  // namespace

// At rest the background is transparent and only dark grey text shows; under the pointer a grey
// plate with white, shadowed text; pressed or on a darker grey with the control shadow added. None
// of the three sets a shading colour.
AMRollOverButtonCell::AMRollOverButtonCell() : mNow(&steadySeconds) {
  const QColor darkGrey = QColor::fromRgbF(0.25f, 0.25f, 0.25f);
  mNormal = {
      .control = Qt::transparent, .frame = Qt::transparent, .text = darkGrey, .arrow = darkGrey};
  mMouseOver = {.control = QColor::fromRgbF(0.6f, 0.6f, 0.6f),
                .frame = Qt::transparent,
                .text = Qt::white,
                .arrow = Qt::white,
                .textShadow = amRollOverButtonDefaultTextShadow()};
  mHighlighted = {.control = QColor::fromRgbF(0.5f, 0.5f, 0.5f),
                  .frame = Qt::transparent,
                  .text = Qt::white,
                  .arrow = Qt::white,
                  .textShadow = amRollOverButtonDefaultTextShadow(),
                  .controlShadow = amRollOverButtonDefaultControlShadow()};
}

ShadowStyle AMRollOverButtonCell::amRollOverButtonDefaultTextShadow() {
  return ShadowStyle::shadowWithColor(QColor::fromRgbF(0.3f, 0.3f, 0.3f), 1, QPointF(0, -1));
}

ShadowStyle AMRollOverButtonCell::amRollOverButtonDefaultControlShadow() {
  // Reads the application palette when called, that is when a cell is constructed.
  return ShadowStyle::shadowWithColor(QGuiApplication::palette().color(QPalette::Shadow), 1,
                                      QPointF(0, 1));
}

QPainterPath AMRollOverButtonCell::bezierPathForButtonWithRoundedRect(const QRectF &rect) {
  return PathShapes::bezierPathWithRoundedRect(rect, kCornerRadius);
}

AMRollOverButtonCell::Look AMRollOverButtonCell::lookFor(const State &state) const {
  // Pressed or on wins over mouse-over, so an item that is on and under the pointer still draws
  // the highlighted look.
  Look look = state.pressed || state.on ? mHighlighted : state.mouseOver ? mMouseOver : mNormal;
  if (!state.pressed) {
    look.controlShadow.reset();  // "on" takes the pressed colours, not its sunken shadow
  }
  // Every colour, the shading included, takes its disabled variant; the shadows keep their
  // colours.
  if (!state.enabled) {
    for (QColor *colour : {&look.control, &look.frame, &look.text, &look.arrow}) {
      *colour = AMAdditions::disabledColor(*colour);
    }
    if (look.shading) look.shading = AMAdditions::disabledColor(*look.shading);
  }
  return look;
}

void AMRollOverButtonCell::setAmBezelStyle(BezelStyle style) {
  mBezelStyle = style;
  mLayout.reset();
}

void AMRollOverButtonCell::setHasMenu(bool hasMenu) {
  mHasMenu = hasMenu;
  mLayout.reset();
}

double AMRollOverButtonCell::textInset(double capRadius, const QFont &font) const {
  const QFontMetricsF metrics(font);
  // Rounded rect: the ascent less half the x-height, rounded up; an ascent of 12 and an x-height
  // of 7 give ceil(8.5) = 9.
  if (mBezelStyle == BezelStyle::RoundedRect) {
    return std::ceil(metrics.ascent() - metrics.xHeight() / 2);
  }
  // Clamped at 0 for a font taller than the cap, so no layout is NaN.
  return std::ceil(PillMetrics::capIndent(capRadius, metrics.ascent() / 2));
}

AMRollOverButtonCell::Layout AMRollOverButtonCell::computeLayout(QSizeF frameSize, const QString &,
                                                                 const QFont &font) const {
  Layout layout;
  layout.frameSize = frameSize;
  const double h = frameSize.height();
  const double w = frameSize.width();
  const QRectF bounds =
      QRectF(QPointF(0, 0), frameSize)
          .adjusted(kBackgroundInset, kBackgroundInset, -kBackgroundInset, -kBackgroundInset);
  // A frame lower than the insets has no caps, rather than caps of negative radius.
  layout.capRadius = std::max(h / 2 - kBackgroundInset, 0.0);
  layout.textInset = textInset(layout.capRadius, font);

  const QFontMetricsF metrics(font);
  const double side = layout.textInset + kTextGap;
  // Places the baseline so the cap height is centred: a height of 22 and a cap height of 10 give a
  // baseline at 16.
  const double baseline = h / 2 + metrics.capHeight() / 2;
  layout.textRect =
      QRectF(bounds.x() + side, baseline - metrics.ascent(),
             std::max(bounds.width() - 2 * side, 0.0), metrics.ascent() + metrics.descent());

  const bool rounded = mBezelStyle == BezelStyle::RoundedRect;
  const auto shape = [rounded](const QRectF &rect) {
    return rounded ? bezierPathForButtonWithRoundedRect(rect)
                   : PathShapes::bezierPathWithPlateInRect(rect);
  };
  // An empty bounds rectangle leaves both paths empty, so nothing is filled.
  if (!bounds.isEmpty()) {
    layout.background = shape(bounds);
    layout.highlightedBackground =
        shape(bounds.adjusted(0, 1, 0, 0));  // one point lower, from the top
  }

  // The text loses room on the right, and a downward triangle 0.6·f wide and f/2 tall sits near
  // the right end; f = 12 gives a 7.2 by 6 arrow whose top is 3 above the middle.
  if (mHasMenu) {
    const double f = fontSize(font);
    layout.textRect.setWidth(
        std::max(layout.textRect.width() - (layout.capRadius / 2 + 0.3 * f), 0.0));
    const double left = w - kBackgroundInset - layout.capRadius / 2 - 0.6 * f;
    const double top = h / 2 - f / 4;
    QPainterPath arrow;
    arrow.moveTo(left, top);
    arrow.lineTo(left + 0.6 * f, top);
    arrow.lineTo(left + 0.3 * f, top + f / 2);
    arrow.closeSubpath();
    layout.arrow = arrow;
  }
  return layout;
}

const AMRollOverButtonCell::Layout &AMRollOverButtonCell::calculateLayoutForFrame(
    QSizeF frameSize, const QString &title, const QFont &font) {
  // A change of size, title or font rebuilds the layout; the style and menu setters reset mLayout
  // to force the same.
  if (!mLayout || mLayout->frameSize != frameSize || mLayoutTitle != title || mLayoutFont != font) {
    mLayout = computeLayout(frameSize, title, font);
    mLayoutTitle = title;
    mLayoutFont = font;
  }
  return *mLayout;
}

double AMRollOverButtonCell::widthForFrame(QSizeF frameSize, const QString &title,
                                           const QFont &font) const {
  const double capRadius = std::max(frameSize.height() / 2 - kBackgroundInset, 0.0);
  const double inset = textInset(capRadius, font);
  // The title's advance rounded up, plus inset, gap and background inset on each side; 40.3 wide
  // with an inset of 9 gives 41 + 2·(9 + 1.5 + 1.5) = 65.
  double width = std::ceil(QFontMetricsF(font).horizontalAdvance(title)) +
                 2 * (inset + kTextGap + kBackgroundInset);
  if (mHasMenu) {
    width += capRadius / 2 + 0.6 * fontSize(font);
  }
  return width;
}

QPointF AMRollOverButtonCell::menuPositionForFrame(QSizeF frameSize) {
  // Depends only on the height: 1 point in from the left, and the inset plus 4 below the frame.
  return {1, frameSize.height() + kBackgroundInset + 4};
}

void AMRollOverButtonCell::drawWithFrame(QPainter &painter, QSizeF frameSize, const QString &title,
                                         const QFont &font, const State &state) {
  const Layout &layout = calculateLayoutForFrame(frameSize, title, font);
  const Look look = lookFor(state);
  // Only a press draws the path lowered by one point; on alone keeps the normal path.
  const QPainterPath &path = state.pressed ? layout.highlightedBackground : layout.background;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The shadow goes first, so the background covers it except where the offset shows.
  if (look.controlShadow) {
    painter.fillPath(path.translated(widgetOffset(*look.controlShadow)), look.controlShadow->color);
  }
  if (look.shading && mShadingMode == ShadingMode::Linear) {
    // The shading colour on top, the control colour at the bottom.
    AMShading::linearGradientFill(painter, path, *look.shading, look.control);
  } else if (look.shading && mShadingMode == ShadingMode::Bilinear) {
    AMShading::bilinearGradientFill(painter, path, look.control, *look.shading);
  } else {
    painter.fillPath(path, look.control);
  }
  // The arrow always shows when setShowArrow is on; otherwise only under the pointer.
  if (mHasMenu && (mShowArrow || state.mouseOver)) {
    painter.fillPath(layout.arrow, look.arrow);
  }
  painter.setFont(font);
  if (look.textShadow) {
    painter.setPen(look.textShadow->color);
    painter.drawText(layout.textRect.translated(widgetOffset(*look.textShadow)), Qt::AlignCenter,
                     title);
  }
  painter.setPen(look.text);
  painter.drawText(layout.textRect, Qt::AlignCenter, title);
  painter.restore();
}

bool AMRollOverButtonCell::pressAt(QPointF point) {
  // A press right of the text rectangle counts as on the arrow and clears any hold; it reads the
  // cached layout. Without a menu or a layout, every press starts the hold clock instead.
  if (mHasMenu && mLayout && point.x() > mLayout->textRect.right()) {
    mPressedAt.reset();
    return true;
  }
  mPressedAt = mNow();
  return false;
}

void AMRollOverButtonCell::eventWhileHeld() {
  // Restarts the wait only while a press is being tracked.
  if (mPressedAt) {
    mPressedAt = mNow();
  }
}

bool AMRollOverButtonCell::menuIsDue() const {
  // A press at 10.0 with the default delay of 0.6 becomes due at 10.6.
  return mHasMenu && mPressedAt && mNow() - *mPressedAt >= mPopUpMenuDelay;
}

}  // namespace vesk
