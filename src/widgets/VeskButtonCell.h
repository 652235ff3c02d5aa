#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QAbstractButton;
class QPainter;

namespace vesk {

// Draws a VeskButton: the rounded glossy bezel in the grey or the yellow palette, and the centred
// image or title. Works in the button's own Qt coordinates (y down), so the gradients' first stops
// and the gloss sit at the top.
class VeskButtonCell {
 public:
  struct BezelState {
    bool pressed = false;
    bool yellow = false;
    bool enabled = true;
  };

  // The colours, radius and stop positions of one bezel state.
  struct BezelStyle {
    QColor bodyStart, bodyMiddle, bodyEnd, outline, glossStart, glossMiddle;
    double radius = 4;
    float bodyMiddlePosition = 0.5f;
    float glossMiddlePosition = 0.45f;
  };

  VeskButtonCell();
  virtual ~VeskButtonCell() = default;

  // The palette; the caller redraws.
  void setIsYellow(bool isYellow) { mIsYellow = isYellow; }
  bool isYellow() const { return mIsYellow; }

  void setTextColor(const QColor &color) { mTextColor = color; }
  QColor textColor() const { return mTextColor; }
  void setFont(const QFont &font) { mFont = font; }
  QFont font() const { return mFont; }

  static BezelStyle bezelStyle(const BezelState &state);
  // The body rectangle within a cell frame: 1 in at the sides, flush with the top, 3 above the bottom.
  static QRectF bodyRect(const QRectF &frame);

  // The bezel for the control's state: pressed while it is down, this cell's palette, enabled.
  virtual void drawBezelWithFrame(QPainter &painter, const QRectF &frame, const QAbstractButton &control) const;
  virtual void drawInFrame(QPainter &painter, const QRectF &frame, const BezelState &state) const;
  // Centred in `bounds` (the control's), one pixel up; dimmed to 0.3 when disabled.
  virtual void drawImage(QPainter &painter, const QPixmap &image, const QRectF &bounds, bool enabled) const;
  // Centred in `bounds`, two pixels up; answers the rectangle drawn in.
  virtual QRectF drawTitle(QPainter &painter, const QString &title, const QRectF &bounds) const;

 private:
  bool mIsYellow = false;
  QColor mTextColor = Qt::black;
  QFont mFont;
};

}  // namespace vesk
