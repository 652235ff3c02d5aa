#pragma once

#include "widgets/ShadowHelper.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QWidget>
#include <memory>
#include <optional>

namespace vesk {

// How tooltip text is drawn: font, colour and shadow (offset y-up).
struct TooltipTextAttributes {
  QFont font;
  QColor color;
  std::optional<ShadowStyle> shadow;
};

// Where a tooltip window goes and where its text sits, worked out from its anchor.
struct TooltipLayout {
  QRectF frame;          // the window, y-up global coordinates
  QPointF textOrigin;    // bottom-left of the text, view coordinates (y up)
  QSizeF textSize;       // single-line text, or the bubble's wrapped text
  int bubbleXDir = 1;    // bubble: 1 opens to the right of the anchor, -1 to the left
  QRectF body;           // bubble: where its body sits, without the spike, y-up global coordinates
  double bodyOffset = 0; // bubble: how far its body is moved up from the anchor (view coordinates)
};

// The content of a tooltip window: plain text with a glow, text on a translucent plate, or a
// speech bubble with a spike pointing at the anchor. It sizes and places its own window.
class TooltipView : public QWidget {
  Q_OBJECT
 public:
  enum class Style { Plain = 0, Plate = 1, Bubble = 2 };

  explicit TooltipView(QWidget *parent = nullptr);

  void setTitle(const std::optional<QString> &title) { mCurrentTitle = title; }
  std::optional<QString> title() const { return mCurrentTitle; }
  // The anchor, y-up global coordinates; a point that is not finite is refused.
  void setPoint(QPointF point);
  QPointF point() const { return mHotSpot; }
  void setXDir(int xDir, int yDir);
  // A bubble's body moves `offset` points up (down when negative) from where it would sit, while
  // its spike still points at the anchor: bubbles of neighbouring fields stack apart. The window
  // grows to hold both. A value that is not finite counts as 0.
  void setBodyOffset(double offset);
  double bodyOffset() const { return mBodyOffset; }
  void setTextAttributes(std::shared_ptr<TooltipTextAttributes> attributes);
  std::shared_ptr<TooltipTextAttributes> textAttributes() const { return mCurrentTextAttributes; }
  // An invalid colour leaves that part as it is.
  void setFontColor(const QColor &textColor, const QColor &shadowColor);
  void setHeavyShadow(bool heavy);
  // While the left button drags nothing is drawn.
  void setDragging(bool dragging) { mDragging = dragging; }

  void setShowTooltip();
  void setHideTooltip();
  bool displayTooltips() const { return mDisplayTooltips; }
  void showTooltipWindow();
  void hideTooltipWindow();

  void setBackgroundColor(const QColor &background, const QColor &frame);
  // Both never negative; NaN or infinite counts as 0.
  void setBubbleWidth(float width);
  void setBubbleSpikeSize(float size);
  void setTooltipStyle(Style style) { mTooltipDrawStyle = style; }
  // The bubble draws a drop shadow inside its window.
  void setBubbleShadow(bool on) { mBubbleShadow = on; }

  // The layout of `title` at the current anchor, direction and style; `visibleFrame` is the
  // visible frame of the screen under the anchor (empty when none).
  TooltipLayout layoutFor(const QString &title, const QRectF &visibleFrame) const;
  // The speech bubble: rounded rect `rect` inset by 10 with a spike of `spikeSize` on the side of
  // `spikeAngle` (0 right, 90 top, 180 left, 270 bottom; any other: none). y up. A side spike's tip
  // is `spikeShift` up from the side's middle; its base slides along the side as far as the
  // rounded corners allow.
  static void appendToBezierPath(QPainterPath &path, const QRectF &rect, double cornerRadius,
                                 double spikeAngle, double spikeSize, double spikeShift = 0);

  // Lays the current title out and moves the window there.
  void refresh();
  const TooltipLayout &currentLayout() const { return mLayout; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  void drawTooltipBackPlate(QPainter &painter) const;
  void drawBubbleTooltip(QPainter &painter) const;
  void drawTitle(QPainter &painter, const QRectF &qtRect, int flags) const;
  bool shouldDraw() const;

  int mXDir = 0;
  int mYDir = -1;
  bool mDisplayTooltips = false;
  bool mHeavyShadow = false;
  bool mDragging = false;
  bool mBubbleShadow = false;
  std::optional<QString> mCurrentTitle;
  QPointF mHotSpot;
  std::shared_ptr<TooltipTextAttributes> mCurrentTextAttributes;
  Style mTooltipDrawStyle = Style::Plain;
  float mBubbleWidth = 0;
  float mBubbleSpikeSize = 8.0f;
  double mBodyOffset = 0;
  QColor mBackgroundColor;
  QColor mFrameColor;
  TooltipLayout mLayout;
};

}  // namespace vesk
