/*
 * Draws one tooltip and sizes its window. Setters store the anchor, direction, style and text
 * look. refresh lays out the current title with layoutFor, sets the owning BorderlessWindow to the
 * layout frame and makes the view fill it; paintEvent draws the style's background in y-up
 * coordinates, then the text with an optional blurred shadow. Three styles share this path: plain
 * text, a rounded plate, and a bubble whose spike points back at the anchor. showTooltipWindow
 * relays out before showing, hideTooltipWindow drops the title, and shouldDraw blocks painting
 * without a title, while tooltips are switched off, or during a drag.
 */
#include "widgets/TooltipView.h"

#include "log/HVLog.h"
#include "platform/ScreenGeometry.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/PathShapes.h"
#include "widgets/SaneGeometry.h"
#include "widgets/ScreenHelper.h"
#include "widgets/WidgetAccessibility.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vesk {
namespace {

// Measuring and drawing bubble text use the same flags, so the wrapped size measured is the size
// drawn.
constexpr int kBubbleTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QSizeF bubbleTextSize(const QFont &font, const QString &title, double width) {
  // Text wraps inside a box of the bubble width and 1000 high; a width under 1 is raised to 1.
  const QRectF r = QFontMetricsF(font).boundingRect(QRectF(0, 0, std::max(width, 1.0), 1000), kBubbleTextFlags, title);
  return r.size();
}

}  // namespace

TooltipView::TooltipView(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TooltipView::setPoint(QPointF point) {
  // A point that SaneGeometry::windowPoint rejects keeps the previous hot spot.
  if (const std::optional<QPointF> sane = SaneGeometry::windowPoint(point)) mHotSpot = *sane;
}

void TooltipView::setXDir(int xDir, int yDir) {
  mXDir = std::clamp(xDir, -1, 1);
  mYDir = std::clamp(yDir, -1, 1);
}

// A non-finite offset becomes 0, keeping the bubble body at its anchor.
void TooltipView::setBodyOffset(double offset) { mBodyOffset = std::isfinite(offset) ? offset : 0; }

void TooltipView::setTextAttributes(std::shared_ptr<TooltipTextAttributes> attributes) {
  // The attributes object is shared, not copied, so colour changes made here are seen by every
  // holder of the pointer.
  mCurrentTextAttributes = std::move(attributes);
}

void TooltipView::setFontColor(const QColor &textColor, const QColor &shadowColor) {
  if (!mCurrentTextAttributes) {
    HVLogWithPrefix(LogCategory::UI, "no current tooltip attributes");
    return;
  }
  // An invalid colour keeps the current one; the shadow colour changes only when a shadow exists.
  if (textColor.isValid()) mCurrentTextAttributes->color = textColor;
  if (shadowColor.isValid() && mCurrentTextAttributes->shadow) mCurrentTextAttributes->shadow->color = shadowColor;
}

void TooltipView::setHeavyShadow(bool heavy) {
  // The flag is stored even without attributes; it makes paintEvent draw the text three times,
  // except for bubbles.
  mHeavyShadow = heavy;
  if (!mCurrentTextAttributes) {
    HVLogWithPrefix(LogCategory::UI, "no current tooltip attributes");
    return;
  }
  // A heavy shadow sits half a point below the text, in y-up terms.
  if (mCurrentTextAttributes->shadow) mCurrentTextAttributes->shadow->offset = QPointF(0, -0.5);
}

void TooltipView::setShowTooltip() {
  mDisplayTooltips = true;
  update();
}

void TooltipView::setHideTooltip() {
  mDisplayTooltips = false;
  // Switching off hides the window at once, while switching on only repaints; showing is left to
  // showTooltipWindow.
  window()->hide();
}

void TooltipView::showTooltipWindow() {
  // The layout runs first so the window already has its frame when it appears.
  refresh();
  window()->show();
  window()->raise();
  update();
}

void TooltipView::hideTooltipWindow() {
  window()->hide();
  // Without a title shouldDraw is false, and refresh does nothing until a new title is set.
  mCurrentTitle.reset();
  update();
}

void TooltipView::setBackgroundColor(const QColor &background, const QColor &frame) {
  mBackgroundColor = background;
  mFrameColor = frame;
}

void TooltipView::setBubbleWidth(float width) {
  mBubbleWidth = float(SaneGeometry::length(width));
  // Setting a bubble width or spike size also switches the style to Bubble.
  mTooltipDrawStyle = Style::Bubble;
}

void TooltipView::setBubbleSpikeSize(float size) {
  mBubbleSpikeSize = float(SaneGeometry::length(size));
  mTooltipDrawStyle = Style::Bubble;
}

TooltipLayout TooltipView::layoutFor(const QString &title, const QRectF &visibleFrame) const {
  const QFont font = mCurrentTextAttributes ? mCurrentTextAttributes->font : QFont();
  const QFontMetricsF metrics(font);
  TooltipLayout layout;
  // Plain and plate text measure one line: advance width by line height, starting 3 points in.
  layout.textSize = QSizeF(metrics.horizontalAdvance(title), metrics.height());
  layout.textOrigin = QPointF(3, 0);
  // The frame's bottom-left (y-up) starts at the hot spot, 6 points wider than the text.
  QRectF r(mHotSpot, QSizeF(layout.textSize.width() + 6, layout.textSize.height()));
  if (mTooltipDrawStyle == Style::Bubble) {
    r.setWidth(mBubbleWidth + 30);
    // A test rectangle of bubble width plus 30 to the right of the hot spot decides the side: if
    // the visible frame holds it the body goes right (1), otherwise left (-1).
    layout.bubbleXDir = ScreenHelper::rectContainsRect(visibleFrame, r) ? 1 : -1;
    layout.textSize = bubbleTextSize(font, title, mBubbleWidth);
    // Example: bubble width 200 wrapping to 180 by 40 gives a 230 by 80 frame; on the left side it
    // shifts by -(230 + 30) = -260.
    r.setSize(QSizeF(layout.textSize.width() + 50, layout.textSize.height() + 40));
    if (layout.bubbleXDir < 0) r.translate(-(r.width() + 30), 0);
    r.translate(0, 5);
    layout.textOrigin = QPointF(20, 15);
  } else if (mTooltipDrawStyle == Style::Plate) {
    // Plate: 12 wider and 2 taller than plain, with the text moved to (9, 3).
    r.setSize(r.size() + QSizeF(12, 2));
    layout.textOrigin += QPointF(6, 3);
  }
  // With y up, xDir -1 puts the right edge on the anchor and 0 centres; yDir -1 puts the top on
  // the anchor, 0 centres, 1 leaves the bottom there. Example: a 100 by 20 frame at (50, 50) with
  // directions (0, -1) moves to (0, 30).
  if (mXDir == -1) r.translate(-r.width(), 0);
  if (mXDir == 0) r.translate(-r.width() / 2, 0);
  if (mYDir == 0) r.translate(0, -r.height() / 2);
  if (mYDir == -1) r.translate(0, -r.height());
  layout.frame = r;
  if (mTooltipDrawStyle == Style::Bubble) {
    // The body moves; the spike's tip stays where `r` put it, so the window holds both.
    layout.body = r.translated(0, mBodyOffset);
    layout.bodyOffset = mBodyOffset;
    // Example: with bodyOffset 10 the frame grows 10 upward, and the text origin rises by body.y -
    // frame.y = 10.
    layout.frame = r.united(layout.body);
    layout.textOrigin += QPointF(0, layout.body.y() - layout.frame.y());
  }
  return layout;
}

void TooltipView::appendToBezierPath(QPainterPath &path, const QRectF &q, double cornerRadius,
                                     double spikeAngle, double s, double spikeShift) {
  // An empty rectangle adds nothing; a non-positive corner radius adds a plain rectangle with no
  // spike.
  if (q.width() <= 0 || q.height() <= 0) return;
  if (cornerRadius <= 0) {
    path.addRect(q);
    return;
  }
  const double r = PathShapes::clampedCornerRadius(q, cornerRadius);
  // The outline is inset 10 on every side, leaving room for the spike and the stroke; bottom is
  // the smaller y.
  const QRectF k = q.adjusted(10, 10, -10, -10);
  const double left = k.x(), right = k.x() + k.width(), bottom = k.y(), top = k.y() + k.height();
  const double midX = k.center().x(), midY = k.center().y();
  // Only the side whose angle matches gets a spike of height s; s is also half its base width.
  auto spike = [&](double angle) { return spikeAngle == angle ? s : 0.0; };
  // A side spike's base, between the rounded corners, and its tip, wherever it points.
  const bool sideSpike = spikeAngle == 0 || spikeAngle == 180;
  const double shift = sideSpike && std::isfinite(spikeShift) ? spikeShift : 0;
  // The base slides only along the straight part of the side. Example: k 60 high, r 8, s 10 gives
  // slide 12, so shift 20 puts the base at midY + 12 while the tip below stays at midY + 20.
  const double slide = std::max(0.0, k.height() / 2 - r - s);
  const double base = midY + std::clamp(shift, -slide, slide);
  const double rightBase = spikeAngle == 0 ? base : midY;
  const double leftBase = spikeAngle == 180 ? base : midY;
  // Starts at the top middle, runs right and down the right side, across the bottom, then up the
  // left side.
  path.moveTo(midX, top + spike(90));
  path.lineTo(midX + s, top);
  PathShapes::appendArcThroughCorner(path, {right, top}, {right, rightBase + s}, r);
  path.lineTo(right, rightBase + s);
  path.lineTo(right + spike(0), midY + (spikeAngle == 0 ? shift : 0));
  path.lineTo(right, rightBase - s);
  PathShapes::appendArcThroughCorner(path, {right, bottom}, {midX + s, bottom}, r);
  path.lineTo(midX + s, bottom);
  path.lineTo(midX, bottom - spike(270));
  path.lineTo(midX - s, bottom);
  PathShapes::appendArcThroughCorner(path, {left, bottom}, {left, leftBase - s}, r);
  path.lineTo(left, leftBase - s);
  path.lineTo(left - spike(180), midY + (spikeAngle == 180 ? shift : 0));
  path.lineTo(left, leftBase + s);
  PathShapes::appendArcThroughCorner(path, {left, top}, {midX - s, top}, r);
  path.lineTo(midX - s, top);
  path.closeSubpath();
}

void TooltipView::refresh() {
  if (!mCurrentTitle) return;
  QRectF visible;
  if (mTooltipDrawStyle == Style::Bubble) {
    // Only bubbles need the visible frame; the other styles lay out with an empty one.
    const std::vector<ScreenFrame> screens = ScreenHelper::currentScreenFrames();
    if (const auto i = ScreenHelper::screenContainingPoint(screens, mHotSpot)) visible = screens[*i].visibleFrame;
  }
  mLayout = layoutFor(*mCurrentTitle, visible);
  // When the view sits inside a separate BorderlessWindow, the window takes the layout frame and
  // the view fills it; otherwise the view only resizes.
  if (auto *frameWindow = qobject_cast<BorderlessWindow *>(window()); frameWindow && static_cast<QWidget *>(frameWindow) != this) {
    // Read out as a tooltip saying what it shows (a validation bubble's reason): the window by its
    // title with the text as its description, and the view inside it by the text.
    WidgetAccessibility::setWindowRole(*frameWindow, WidgetAccessibility::WindowRole::ToolTip);
    frameWindow->setAccessibleDescription(*mCurrentTitle);
    setAccessibleName(*mCurrentTitle);
    frameWindow->setFrame(mLayout.frame);
    setGeometry(QRect(QPoint(0, 0), frameWindow->size()));
  } else {
    resize(mLayout.frame.size().toSize());
  }
  update();
}

bool TooltipView::shouldDraw() const { return mCurrentTitle && mDisplayTooltips && !mDragging; }

void TooltipView::drawTooltipBackPlate(QPainter &painter) const {
  const QRectF plate(0, 0, width(), height());
  // Corner radius equals the plate height, filled 30% black.
  painter.fillPath(PathShapes::bezierPathWithRoundedRect(plate, plate.height()), QColor::fromRgbF(0, 0, 0, 0.3));
}

void TooltipView::drawBubbleTooltip(QPainter &painter) const {
  const QSizeF text = mLayout.textSize;
  QPainterPath path;
  // The body where the layout moved it; the spike back at the anchor.
  const double bodyY = mLayout.body.y() - mLayout.frame.y();
  // The spike is on the left (180) when the body lies right of the anchor. Shifting it by
  // -bodyOffset puts its tip back at the anchor after the body moved.
  appendToBezierPath(path, QRectF(1, 1 + bodyY, text.width() + 40, text.height() + 30), 8,
                     mLayout.bubbleXDir >= 0 ? 180 : 0, mBubbleSpikeSize, -mLayout.bodyOffset);
  if (mBubbleShadow) {
    ShadowHelper::drawPathShadow(painter, path, ShadowStyle::shadowWithColor(QColor(0, 0, 0, 128), 4, {0, -2}));
  }
  // With no colours set, the fill is 90% black and the stroke 2 points white.
  painter.fillPath(path, mBackgroundColor.isValid() ? mBackgroundColor : QColor::fromRgbF(0, 0, 0, 0.9));
  painter.strokePath(path, QPen(mFrameColor.isValid() ? mFrameColor : QColor(Qt::white), 2));
}

void TooltipView::drawTitle(QPainter &painter, const QRectF &qtRect, int flags) const {
  const TooltipTextAttributes attrs = mCurrentTextAttributes ? *mCurrentTextAttributes : TooltipTextAttributes{};
  const QString &title = *mCurrentTitle;
  // A shadow is drawn only when its colour has some opacity.
  if (attrs.shadow && attrs.shadow->color.alpha() > 0) {
    const double dpr = devicePixelRatioF();
    // The glyph image is sized in device pixels, one extra pixel to cover rounding.
    QImage glyphs((qtRect.size() * dpr).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    glyphs.fill(Qt::transparent);
    {
      QPainter p(&glyphs);
      p.scale(dpr, dpr);
      p.setFont(attrs.font);
      p.setPen(Qt::black);
      // Black glyphs give the mask that is blurred and recoloured.
      p.drawText(QRectF(QPointF(0, 0), qtRect.size()), flags, title);
    }
    const double blurPx = attrs.shadow->blurRadius * dpr;
    const QImage shadow = ShadowHelper::blurredSilhouette(glyphs, blurPx, attrs.shadow->color);
    // Shadow offsets are y-up; this painter is not.
    const QPointF offset(attrs.shadow->offset.x(), -attrs.shadow->offset.y());
    if (!shadow.isNull() && std::isfinite(offset.x()) && std::isfinite(offset.y())) {
      // The blurred image is larger by a margin on each side, so it is drawn back by that margin
      // in points to line up with the glyphs.
      const double m = ShadowHelper::margin(blurPx) / dpr;
      painter.drawImage(QRectF(qtRect.topLeft() + offset - QPointF(m, m),
                               QSizeF(shadow.width() / dpr, shadow.height() / dpr)),
                        shadow);
    }
  }
  painter.setFont(attrs.font);
  painter.setPen(attrs.color);
  // The text is drawn after its shadow, so it sits on top.
  painter.drawText(qtRect, flags, title);
}

void TooltipView::paintEvent(QPaintEvent *) {
  if (!shouldDraw()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.save();
  // Only the backgrounds use this y-up transform; the text is drawn after restore, in a rect
  // flipped with flipInView.
  painter.setTransform(ScreenGeometry::yUpViewTransform(height()));  // the backgrounds are laid out y-up
  // Each extra pass draws the shadow and text again, darkening the shadow; bubbles always draw
  // once.
  int passes = mHeavyShadow ? 3 : 1;
  if (mTooltipDrawStyle == Style::Bubble) {
    drawBubbleTooltip(painter);
    passes = 1;
  } else if (mTooltipDrawStyle == Style::Plate) {
    drawTooltipBackPlate(painter);
  }
  painter.restore();
  const QRectF textRect = ScreenGeometry::flipInView(QRectF(mLayout.textOrigin, mLayout.textSize), height());
  // Bubble text wraps with the same flags it was measured with; the other styles draw one line.
  const int flags = mTooltipDrawStyle == Style::Bubble ? kBubbleTextFlags : (Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine);
  for (int i = 0; i < passes; ++i) drawTitle(painter, textRect, flags);
}

}  // namespace vesk
