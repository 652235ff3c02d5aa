/*
 * Draws one pill-shaped bar item from a style table. lookFor maps the enabled, on, highlighted and
 * mouse-over flags to style keys, valueForKey resolves each key from the current styles or the
 * built-in defaults, and drawInterior fills the pill, its shadows and the title. The bar sets the
 * title and flags before each widthForFrame or drawWithFrame call, so one cell serves every item.
 * Layout geometry is cached for the last frame and recomputed when the frame or the font changes.
 */
#include "widgets/AMButtonBarCell.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <array>
#include <cmath>

#include "widgets/AMAdditions.h"
#include "widgets/AMFixes.h"
#include "widgets/PathShapes.h"
#include "widgets/PillMetrics.h"

namespace vesk {
namespace {

// Gap kept between the frame and the pill on every side; it appears twice per side in widths and
// paths.
constexpr double kInset = 1.5;

QColor grey(double white, double alpha) { return QColor::fromRgbF(white, white, white, alpha); }

ShadowStyle shadow(double white, double alpha, double dy) {
  return ShadowStyle::shadowWithColor(grey(white, alpha), 1.0, QPointF(0, dy));
}

// Shadow offsets are y-up (a negative y falls below); the bar draws y-down.
ShadowStyle onScreen(ShadowStyle style) {
  style.offset.setY(-style.offset.y());
  return style;
}

// A std::monostate entry gives no value: shadowForKey and numberForKey then return none, so that
// text draws unshadowed and TextYOffset falls back to computed centring.
AMButtonBarStyles makeDefaultStyles() {
  using K = AMBBCKey;
  return {
      {K::OffControlColor, QColor(Qt::transparent)},
      {K::OffTextColor, grey(0.0, 1.0)},
      {K::OffTextShadow, shadow(1.0, 1.0, -1)},
      {K::OffMouseOverControlColor, grey(0.5, 0.5)},
      {K::OffMouseOverTextColor, grey(1.0, 1.0)},
      {K::OffMouseOverTextShadow, std::monostate{}},
      {K::OnControlColor, grey(0.6, 1.0)},
      {K::OnTextColor, grey(1.0, 1.0)},
      {K::OnTextShadow, shadow(0.6, 1.0, 1)},
      {K::OnControlUpperShadow, shadow(0.0, 0.5, 1)},
      {K::OnControlLowerShadow, shadow(1.0, 0.5, -1)},
      {K::OnMouseOverControlColor, grey(0.68, 1.0)},
      {K::OnMouseOverTextColor, grey(1.0, 1.0)},
      {K::OnMouseOverTextShadow, std::monostate{}},
      {K::OnMouseOverControlUpperShadow, shadow(0.0, 0.5, 1)},
      {K::OnMouseOverControlLowerShadow, shadow(1.0, 0.5, -1)},
      {K::MouseDownControlColor, grey(0.5, 1.0)},
      {K::MouseDownTextColor, grey(1.0, 1.0)},
      {K::MouseDownTextShadow, shadow(0.4, 1.0, 1)},
      {K::MouseDownControlUpperShadow, shadow(0.0, 0.4, 1)},
      {K::MouseDownControlLowerShadow, shadow(0.9, 0.5, -1)},
      {K::TextYOffset, std::monostate{}},
  };
}

}  // namespace

QString amBBCKeyName(AMBBCKey key) {
  // Must stay in the enum's order, since the key's numeric value indexes the table.
  static const std::array<const char *, kAMBBCKeyCount> names = {
      "AMBBCKeyOffControlColor",
      "AMBBCKeyOffTextColor",
      "AMBBCKeyOffTextShadow",
      "AMBBCKeyOffMouseOverControlColor",
      "AMBBCKeyOffMouseOverTextColor",
      "AMBBCKeyOffMouseOverTextShadow",
      "AMBBCKeyOnControlColor",
      "AMBBCKeyOnTextColor",
      "AMBBCKeyOnTextShadow",
      "AMBBCKeyOnControlUpperShadow",
      "AMBBCKeyOnControlLowerShadow",
      "AMBBCKeyOnMouseOverControlColor",
      "AMBBCKeyOnMouseOverTextColor",
      "AMBBCKeyOnMouseOverTextShadow",
      "AMBBCKeyOnMouseOverControlUpperShadow",
      "AMBBCKeyOnMouseOverControlLowerShadow",
      "AMBBCKeyMouseDownControlColor",
      "AMBBCKeyMouseDownTextColor",
      "AMBBCKeyMouseDownTextShadow",
      "AMBBCKeyMouseDownControlUpperShadow",
      "AMBBCKeyMouseDownControlLowerShadow",
      "AMBBCKeyTextYOffset",
  };
  return QString::fromLatin1(names[std::size_t(key)]);
}

AMButtonBarCell::AMButtonBarCell() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // A fixed pixel size keeps widths the same whatever the screen scaling of point sizes.
  font.setPixelSize(13);
  mFont = font;
}

const AMButtonBarStyles &AMButtonBarCell::defaultStyles() {
  // Built once on first use and shared by every cell.
  static const AMButtonBarStyles styles = makeDefaultStyles();
  return styles;
}

AMButtonBarLook AMButtonBarCell::lookFor(bool enabled, bool on, bool highlighted, bool mouseOver) {
  using K = AMBBCKey;
  if (!enabled && !on)
    return {K::OffControlColor, true, false, {}, {}, K::OffTextColor, K::OffTextShadow};
  // A disabled item that is on keeps the on look, dimmed by its disabled flag.
  if (!enabled) {
    return {K::OnControlColor,       true,           true,           K::OnControlUpperShadow,
            K::OnControlLowerShadow, K::OnTextColor, K::OnTextShadow};
  }
  // A held press shows the pressed look whatever the on or hover state, so pressing an item that
  // is on still looks pressed.
  if (highlighted) {
    return {K::MouseDownControlColor,
            false,
            true,
            K::MouseDownControlUpperShadow,
            K::MouseDownControlLowerShadow,
            K::MouseDownTextColor,
            K::MouseDownTextShadow};
  }
  if (!on && mouseOver) {
    return {K::OffMouseOverControlColor, false, false, {}, {}, K::OffMouseOverTextColor,
            K::OffMouseOverTextShadow};
  }
  // Off with no hover, and enabled.
  if (!on) return {K::OffControlColor, false, false, {}, {}, K::OffTextColor, K::OffTextShadow};
  if (mouseOver) {
    return {K::OnMouseOverControlColor,
            false,
            true,
            K::OnMouseOverControlUpperShadow,
            K::OnMouseOverControlLowerShadow,
            K::OnMouseOverTextColor,
            K::OnMouseOverTextShadow};
  }
  return {K::OnControlColor,       false,          true,           K::OnControlUpperShadow,
          K::OnControlLowerShadow, K::OnTextColor, K::OnTextShadow};
}

void AMButtonBarCell::setFont(const QFont &font) {
  mFont = font;
  // Clearing the cached frame forces the next draw to recompute the text rectangle for the new
  // metrics.
  mLastFrame.reset();
}

const AMBBCStyleValue *AMButtonBarCell::valueForKey(AMBBCKey key) const {
  // The current styles may hold only some keys; any key they lack comes from the defaults, and a
  // key in neither yields null.
  if (mCurrentStyles) {
    if (const auto it = mCurrentStyles->find(key); it != mCurrentStyles->end()) return &it->second;
  }
  const auto it = defaultStyles().find(key);
  return it == defaultStyles().end() ? nullptr : &it->second;
}

QColor AMButtonBarCell::colorForKey(AMBBCKey key) const {
  const AMBBCStyleValue *value = valueForKey(key);
  const QColor *color = value ? std::get_if<QColor>(value) : nullptr;
  // A missing or non-colour value draws black.
  return color ? *color : QColor(Qt::black);
}

std::optional<ShadowStyle> AMButtonBarCell::shadowForKey(AMBBCKey key) const {
  const AMBBCStyleValue *value = valueForKey(key);
  const ShadowStyle *style = value ? std::get_if<ShadowStyle>(value) : nullptr;
  return style ? std::optional(*style) : std::nullopt;
}

std::optional<double> AMButtonBarCell::numberForKey(AMBBCKey key) const {
  const AMBBCStyleValue *value = valueForKey(key);
  const double *number = value ? std::get_if<double>(value) : nullptr;
  return number ? std::optional(*number) : std::nullopt;
}

double AMButtonBarCell::widthForFrame(const QRectF &frame) const {
  const QFontMetricsF metrics(mFont);
  // For a 20-pixel-tall frame r = 20 / 2 - 1.5 = 8.5; each end takes the rounded-up cap indent
  // plus r / 4, plus two insets, and the title's advance is rounded up as well.
  const double r = frame.height() / 2 - kInset;
  const double a = metrics.ascent() / 2;
  const double end = std::ceil(PillMetrics::capIndent(r, a) + r / 4);
  return 2 * (end + kInset + kInset) + std::ceil(metrics.horizontalAdvance(mTitle));
}

void AMButtonBarCell::calculateLayoutForFrame(const QRectF &frame) {
  mLastFrame = frame;
  const double w = frame.width();
  const double h = frame.height();
  const QRectF inner = frame.adjusted(kInset, kInset, -kInset, -kInset);
  const QFontMetricsF metrics(mFont);
  const double r = h / 2 - kInset;
  // The title keeps clear of the rounded caps by their indent at half the font's ascent.
  const double inset = std::ceil(PillMetrics::capIndent(r, metrics.ascent() / 2)) + kInset;
  const double titleHeight = metrics.height();
  double y = inner.y();
  // A style-given offset replaces centring and is measured from the inner rectangle's top.
  if (const auto offset = numberForKey(AMBBCKey::TextYOffset)) {
    y += *offset;
  } else {
    const double cap = AMFixes::fixed_capHeight(mFont);
    // Centres the cap height rather than the full line, so the capitals look centred in the pill;
    // the result is floored to whole pixels.
    y += std::floor((inner.height() - titleHeight) / 2 + (metrics.ascent() - cap) -
                    (titleHeight - cap) / 2);
  }
  mTextRect = QRectF(inner.x() + inset, y, inner.width() - 2 * inset, titleHeight);
  // Paths are built at the origin, shrunk by both insets (3 in all), and translated at draw time;
  // the inner path starts 1 lower and is 1 shorter.
  mControlPath = PathShapes::bezierPathWithPlateInRect(QRectF(0, 0, w - 3, h - 3));
  mInnerControlPath = PathShapes::bezierPathWithPlateInRect(QRectF(0, 1, w - 3, h - 4));
}

void AMButtonBarCell::drawWithFrame(QPainter &painter, const QRectF &frame) {
  // Layout is redone only when the frame differs from the last one drawn, which matters because
  // one cell draws every item in turn.
  if (!mLastFrame || *mLastFrame != frame) calculateLayoutForFrame(frame);
  drawInterior(painter, frame);
}

void AMButtonBarCell::drawInterior(QPainter &painter, const QRectF &frame) {
  // Only state 1 counts as on; any other state is drawn off.
  const AMButtonBarLook look = lookFor(mEnabled, mState == 1, mHighlighted, mMouseOver);
  const auto shade = [&](QColor color) {
    return look.disabled ? AMAdditions::disabledColor(color) : color;
  };
  const QPainterPath path = (look.innerPath ? mInnerControlPath : mControlPath)
                                .translated(frame.x() + kInset, frame.y() + kInset);
  const QColor control = shade(colorForKey(look.controlColor));

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Shadows are drawn only when the look names an upper key and the styles hold a shadow under it;
  // otherwise the pill is filled once.
  const auto upper = look.upperShadow ? shadowForKey(*look.upperShadow) : std::nullopt;
  if (!upper) {
    painter.fillPath(path, control);
  } else {
    const auto lower = look.lowerShadow ? shadowForKey(*look.lowerShadow) : std::nullopt;
    // Each half is clipped separately so each gets its own shadow: at height 20 the upper clip
    // covers rows 0–10, the lower 10–20, and a 2-pixel strip over rows 9–11 repaints the fill
    // across the seam.
    const double h = std::floor(frame.height() / 2);
    const auto fillWithShadow = [&](const QRectF &clip, const std::optional<ShadowStyle> &style) {
      painter.save();
      painter.setClipRect(clip);
      if (style) ShadowHelper::drawPathShadow(painter, path, onScreen(*style));
      painter.fillPath(path, control);
      painter.restore();
    };
    fillWithShadow(QRectF(frame.x(), frame.y(), frame.width(), h), upper);
    fillWithShadow(QRectF(frame.x(), frame.y() + h, frame.width(), h), lower);
    fillWithShadow(QRectF(frame.x(), frame.y() + h - 1, frame.width(), 2), std::nullopt);
  }
  painter.restore();

  painter.save();
  painter.setFont(mFont);
  const QTextOption option(Qt::AlignHCenter | Qt::AlignTop);
  // The shadow copy of the title is drawn first, shifted by its offset, so the real text lands on
  // top.
  if (const auto textShadow = shadowForKey(look.textShadow)) {
    const ShadowStyle style = onScreen(*textShadow);
    painter.setPen(style.color);
    painter.drawText(mTextRect.translated(style.offset), mTitle, option);
  }
  painter.setPen(shade(colorForKey(look.textColor)));
  painter.drawText(mTextRect, mTitle, option);
  painter.restore();
}

}  // namespace vesk
