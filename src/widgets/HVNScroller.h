#pragma once

#include <QImage>
#include <QPainterPath>
#include <QScrollBar>
#include <array>

namespace vesk {

// A scroll bar without arrows whose knob is drawn from three pieces of our art: "scroll-top",
// "scroll-middle", "scroll-bottom" for a vertical knob, "scroll-left", "scroll-horizontal",
// "scroll-right" for a horizontal one; an orange capsule when a piece is missing. The history
// window's list scrolls with it.
class HVNScroller : public QScrollBar {
  Q_OBJECT
 public:
  static constexpr int kThickness = 15;
  static constexpr int kMinimumKnobLength = 20;
  static constexpr double kCapLength = 8;

  explicit HVNScroller(Qt::Orientation orientation, QWidget *parent = nullptr);

  // The knob inside `track` (widget coordinates) for a range, page step and value: as long as the
  // visible share of the content (never shorter than kMinimumKnobLength), placed by the value. The
  // whole track when nothing scrolls.
  static QRect knobRect(const QRect &track, Qt::Orientation orientation, int minimum, int maximum,
                        int pageStep, int value);
  // Where the three knob pieces go (widget coordinates, y down): ends, then the middle. A knob is
  // vertical when it is at least as high as wide, whatever the bar's orientation.
  static std::array<QRectF, 3> knobPieceRects(const QRectF &knob);
  // A capsule: a rectangle and two ovals along the longer side, radius limited to half
  // the shorter side.
  static QPainterPath bezierPathWithRoundedRect(const QRectF &rect, double radius);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  // Pieces in the order of knobPieceRects; null images when the art is missing.
  std::array<QImage, 3> knobImages(bool vertical) const;
};

}  // namespace vesk
