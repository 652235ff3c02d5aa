#pragma once

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <expected>
#include <vector>

class QPainter;

namespace vesk {

// One colour stop: straight (not premultiplied) RGBA components and a position, all 0..1.
struct CTGradientElement {
  float red = 0;
  float green = 0;
  float blue = 0;
  float alpha = 0;
  float position = 0;

  friend bool operator==(const CTGradientElement &, const CTGradientElement &) = default;
};

// Multi-stop colour gradient. Stops stay sorted by position; stops at equal positions keep their
// insertion order and make a hard edge. Colour components are interpolated straight, never
// premultiplied, so a fade to transparent white stays white.
//
// Drawing works in the painter's current user space: angle 90 runs towards +y, which is "up" in a
// y-up view (a painter with ScreenGeometry::yUpViewTransform) and "down"
// in a plain Qt widget.
//
// A gradient handed to others is not changed any more: the stop operations that return a
// CTGradient leave the receiver as it was.
class CTGradient {
 public:
  CTGradient() = default;

  static CTGradient gradientWithBeginningColor(const QColor &begin, const QColor &end);

  static CTGradient aquaSelectedGradient();
  static CTGradient aquaNormalGradient();
  static CTGradient unifiedDarkGradient();
  static CTGradient blueButtonBarGradient();
  static CTGradient grayButtonBarGradient();

  // Why a stop could not be removed or read.
  struct StopError {
    enum class Kind {
      IndexOutOfRange,   // no stop at that index
      NoStopAtPosition,  // no stop at exactly that position
    };

    Kind kind = Kind::IndexOutOfRange;
    QString text;
  };

  // Copy with one more stop.
  CTGradient addColorStop(const QColor &color, float position) const;
  // Copy without the stop at `index`; an error naming the index when there is none.
  std::expected<CTGradient, StopError> removeColorStopAtIndex(unsigned index) const;
  // Copy without the first stop at exactly `position`; an error when none is there.
  std::expected<CTGradient, StopError> removeColorStopAtPosition(float position) const;
  std::expected<QColor, StopError> colorStopAtIndex(unsigned index) const;
  QColor colorAtPosition(float position) const;
  // Copy with every stop's alpha replaced.
  CTGradient gradientWithAlphaComponent(float alpha) const;

  // Axial fill of `rect` along `angleDegrees` (counter-clockwise from +x), clipped to the rect.
  void fillRect(QPainter &painter, const QRectF &rect, double angleDegrees) const;
  // Radial fill from the rect's centre (first stop) to radius max(w, h) / 2, clipped to the rect.
  void radialFillRect(QPainter &painter, const QRectF &rect) const;
  void drawSwatchInRect(QPainter &painter, const QRectF &rect) const;

  // Element level. addElement copies the record into place (after any stops at the same position).
  void addElement(const CTGradientElement &element);
  // The stored element, or nullptr past the end.
  const CTGradientElement *elementAtIndex(unsigned index) const;
  // Unlinks and returns the element; a not-found record (zero colour, NaN position) when none.
  CTGradientElement removeElementAtIndex(unsigned index);
  CTGradientElement removeElementAtPosition(float position);

  const std::vector<CTGradientElement> &elements() const { return mElements; }
  int count() const { return int(mElements.size()); }

  // Straight RGBA at `position`: before the first stop its colour, after the last the last's.
  // An empty gradient gives transparent black.
  CTGradientElement evaluate(float position) const;

  // Start and end points of the axial fill of `rect` at `angleDegrees`: through the centre, as
  // long as the rect's projection on the direction, so the end stops lie on the rect's extremes.
  static QLineF axisForRect(const QRectF &rect, double angleDegrees);

  friend bool operator==(const CTGradient &, const CTGradient &) = default;

 private:
  std::vector<CTGradientElement> mElements;
};

}  // namespace vesk
