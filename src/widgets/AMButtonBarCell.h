#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <map>
#include <optional>
#include <variant>

#include "widgets/ShadowHelper.h"

class QPainter;

namespace vesk {

// The 22 looks a button bar's cell draws with.
enum class AMBBCKey {
  OffControlColor,
  OffTextColor,
  OffTextShadow,
  OffMouseOverControlColor,
  OffMouseOverTextColor,
  OffMouseOverTextShadow,
  OnControlColor,
  OnTextColor,
  OnTextShadow,
  OnControlUpperShadow,
  OnControlLowerShadow,
  OnMouseOverControlColor,
  OnMouseOverTextColor,
  OnMouseOverTextShadow,
  OnMouseOverControlUpperShadow,
  OnMouseOverControlLowerShadow,
  MouseDownControlColor,
  MouseDownTextColor,
  MouseDownTextShadow,
  MouseDownControlUpperShadow,
  MouseDownControlLowerShadow,
  TextYOffset,
};
inline constexpr int kAMBBCKeyCount = 22;

// "AMBBCKeyOffControlColor" and so on: the key's own name.
QString amBBCKeyName(AMBBCKey key);

// A style value: a colour, a shadow, a number, or none (std::monostate), which a look-up treats as
// a missing value.
using AMBBCStyleValue = std::variant<std::monostate, QColor, ShadowStyle, double>;
using AMButtonBarStyles = std::map<AMBBCKey, AMBBCStyleValue>;

// What the cell draws for an item in a given state: which keys give the colours and shadows, and
// whether the control is the outer or the inner plate.
struct AMButtonBarLook {
  AMBBCKey controlColor = AMBBCKey::OffControlColor;
  bool disabled = false;  // control and text colours at half alpha
  bool innerPath = false;
  std::optional<AMBBCKey> upperShadow;
  std::optional<AMBBCKey> lowerShadow;
  AMBBCKey textColor = AMBBCKey::OffTextColor;
  AMBBCKey textShadow = AMBBCKey::OffTextShadow;

  friend bool operator==(const AMButtonBarLook &, const AMButtonBarLook &) = default;
};

// Measures and draws one item of a button bar (one cell serves every item of a bar): a pill whose
// colours and shadows come from the item's state and a table of 22 styles, with the title centred
// in it. Paths and the title rectangle are worked out again only when the frame changes.
// Coordinates are the bar's (y down). GUI thread.
class AMButtonBarCell {
 public:
  static constexpr double kItemHeight = 18;

  AMButtonBarCell();

  // The built-in table (every key present; the two mouse-over text shadows and the text offset are
  // none).
  static const AMButtonBarStyles &defaultStyles();
  // The look for an item's state; the first matching row wins.
  static AMButtonBarLook lookFor(bool enabled, bool on, bool highlighted, bool mouseOver);

  // Prepared per item before measuring or drawing.
  void setTitle(const QString &title) { mTitle = title; }
  QString title() const { return mTitle; }
  void setMouseOver(bool over) { mMouseOver = over; }
  void setState(int state) { mState = state; }
  void setHighlighted(bool highlighted) { mHighlighted = highlighted; }
  void setEnabled(bool enabled) { mEnabled = enabled; }
  // The styles of the item being drawn (its own, else its bar's); none: the defaults only.
  void setCurrentCellStyles(std::optional<AMButtonBarStyles> styles) {
    mCurrentStyles = std::move(styles);
  }

  QFont font() const { return mFont; }
  void setFont(const QFont &font);

  // Look-ups: the current styles first, then the defaults. A missing or null value (or one of
  // another type) gives black, no shadow and no number.
  QColor colorForKey(AMBBCKey key) const;
  std::optional<ShadowStyle> shadowForKey(AMBBCKey key) const;
  std::optional<double> numberForKey(AMBBCKey key) const;

  // Width of the item for a frame of this height: the title plus room for the round ends.
  double widthForFrame(const QRectF &frame) const;
  void calculateLayoutForFrame(const QRectF &frame);
  // Lays out again when the frame differs from the last layout's, then draws.
  void drawWithFrame(QPainter &painter, const QRectF &frame);

  QRectF textRect() const { return mTextRect; }

 private:
  const AMBBCStyleValue *valueForKey(AMBBCKey key) const;
  void drawInterior(QPainter &painter, const QRectF &frame);

  QString mTitle;
  QFont mFont;
  bool mMouseOver = false;
  bool mHighlighted = false;
  bool mEnabled = true;
  int mState = 0;
  QPainterPath mControlPath;
  QPainterPath mInnerControlPath;
  std::optional<QRectF> mLastFrame;
  QRectF mTextRect;
  std::optional<AMButtonBarStyles> mCurrentStyles;
};

}  // namespace vesk
