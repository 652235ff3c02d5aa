/*
 * Draws an arrowless scroll bar whose knob is three images, or an orange capsule when any image
 * fails to load. A private proxy style, installed on each bar, answers geometry from the same
 * knobRect that painting uses, so clicks, page areas and drags land where the knob is drawn.
 * paintEvent asks that style for the knob, picks art by the knob's shape and places the pieces
 * with knobPieceRects.
 */
#include "widgets/HVNScroller.h"

#include "widgets/NamedImage.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <algorithm>

namespace vesk {

namespace {

// Scroll-bar geometry without arrows, so the style's hit tests and drags match what we draw.
class ScrollerStyle : public QProxyStyle {
 public:
  QRect subControlRect(ComplexControl cc, const QStyleOptionComplex *opt, SubControl sc,
                       const QWidget *widget) const override {
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(opt);
    // Other controls, and options that are not sliders, are left to the base style.
    if (cc != CC_ScrollBar || !bar) return QProxyStyle::subControlRect(cc, opt, sc, widget);
    const QRect track = bar->rect;
    const QRect knob = HVNScroller::knobRect(track, bar->orientation, bar->minimum, bar->maximum,
                                             bar->pageStep, bar->sliderPosition);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    switch (sc) {
      case SC_ScrollBarGroove:
        return track;
      case SC_ScrollBarSlider:
        return knob;
      // With no arrows, the page areas run from each end of the track to the knob.
      case SC_ScrollBarSubPage:
        return horizontal ? QRect(track.left(), track.top(), knob.left() - track.left(), track.height())
                          : QRect(track.left(), track.top(), track.width(), knob.top() - track.top());
      case SC_ScrollBarAddPage:
        return horizontal ? QRect(knob.right() + 1, track.top(), track.right() - knob.right(), track.height())
                          : QRect(track.left(), knob.bottom() + 1, track.width(), track.bottom() - knob.bottom());
      // Arrows and all other sub-controls get an empty rectangle, so hit tests never find one.
      default:
        return {};
    }
  }

  int pixelMetric(PixelMetric metric, const QStyleOption *opt, const QWidget *widget) const override {
    // The slider minimum agrees with the clamp in knobRect.
    if (metric == PM_ScrollBarExtent) return HVNScroller::kThickness;
    if (metric == PM_ScrollBarSliderMin) return HVNScroller::kMinimumKnobLength;
    return QProxyStyle::pixelMetric(metric, opt, widget);
  }
};

}  // namespace

HVNScroller::HVNScroller(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent) {
  setObjectName(QStringLiteral("HVNScroller"));
  // Parented to the bar so it is deleted with it, because setStyle does not take ownership.
  auto *style = new ScrollerStyle;
  style->setParent(this);
  setStyle(style);
}

QRect HVNScroller::knobRect(const QRect &track, Qt::Orientation orientation, int minimum,
                            int maximum, int pageStep, int value) {
  const bool horizontal = orientation == Qt::Horizontal;
  const int length = horizontal ? track.width() : track.height();
  // Done in 64 bits so that maximum minus minimum cannot overflow at extreme int values.
  const qint64 range = qint64(maximum) - minimum;
  if (range <= 0 || length <= 0) return track;
  const qint64 page = std::max(pageStep, 0);
  // The knob takes the page's share of range plus page: a 200-point track with range 300 and page
  // 100 gives 200*100/400 = 50.
  int knobLength = int(qint64(length) * page / (range + page));
  // At least 20, or the whole track when the track is shorter; a page step of 0 would otherwise
  // give length 0.
  knobLength = std::clamp(knobLength, std::min(kMinimumKnobLength, length), length);
  // The knob travels over the track minus its own length: value 150 of 0..300 puts that 50-point
  // knob at offset 75 of 150.
  const int offset = QStyle::sliderPositionFromValue(minimum, maximum, value, length - knobLength);
  return horizontal ? QRect(track.left() + offset, track.top(), knobLength, track.height())
                    : QRect(track.left(), track.top() + offset, track.width(), knobLength);
}

std::array<QRectF, 3> HVNScroller::knobPieceRects(const QRectF &k) {
  const double cap = kCapLength;
  if (k.height() >= k.width()) {
    // The vertical pieces sit two points right of the knob's left edge.
    const double x = k.x() + 2;
    // The caps are 8 long; the middle fills the rest, so a 50-high knob gets a 34-high middle.
    return {QRectF(x, k.y(), k.width(), cap), QRectF(x, k.bottom() - cap, k.width(), cap),
            QRectF(x, k.y() + cap, k.width(), k.height() - 2 * cap)};
  }
  // And the horizontal ones one point lower.
  const double y = k.y() + 1;
  return {QRectF(k.x(), y, cap, k.height()), QRectF(k.right() - cap, y, cap, k.height()),
          QRectF(k.x() + cap, y, k.width() - 2 * cap, k.height())};
}

QPainterPath HVNScroller::bezierPathWithRoundedRect(const QRectF &rect, double radius) {
  QPainterPath path;
  if (rect.isEmpty()) return path;
  // A 10x40 rectangle with radius 8 uses radius 5, so its end ovals are full circles.
  const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
  const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
  QPainterPath body, first, second;
  if (w <= h) {
    body.addRect(x, y + r, w, h - 2 * r);
    first.addEllipse(QRectF(x, y, w, 2 * r));
    second.addEllipse(QRectF(x, y + h - 2 * r, w, 2 * r));
  } else {
    body.addRect(x + r, y, w - 2 * r, h);
    first.addEllipse(QRectF(x, y, 2 * r, h));
    second.addEllipse(QRectF(x + w - 2 * r, y, 2 * r, h));
  }
  // One filled outline, whatever the sub-paths' directions.
  return body.united(first).united(second);
}

std::array<QImage, 3> HVNScroller::knobImages(bool vertical) const {
  const qreal ratio = devicePixelRatioF();
  auto load = [ratio](const char *name) { return NamedImage::load(QString::fromLatin1(name), ratio); };
  if (vertical) return {load("scroll-top"), load("scroll-bottom"), load("scroll-middle")};
  return {load("scroll-left"), load("scroll-right"), load("scroll-horizontal")};
}

void HVNScroller::paintEvent(QPaintEvent *) {
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  QPainter painter(this);
  // The slot: a light track with a hairline on the side facing the content.
  painter.fillRect(rect(), QColor(238, 238, 238));
  painter.setPen(QColor(200, 200, 200));
  if (orientation() == Qt::Vertical)
    painter.drawLine(0, 0, 0, height() - 1);
  else
    painter.drawLine(0, 0, width() - 1, 0);
  // When there is no range, the slot is still drawn but the knob is not.
  if (maximum() <= minimum()) return;  // nothing to scroll: no knob

  // Taken from the installed style, so the knob matches what hit tests and drags use.
  const QRectF knob = style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
  const bool vertical = knob.height() >= knob.width();
  const auto images = knobImages(vertical);
  painter.setRenderHint(QPainter::Antialiasing);
  // If any piece is missing, the whole knob becomes the capsule, inset 1.5 on every side.
  if (std::any_of(images.begin(), images.end(), [](const QImage &i) { return i.isNull(); })) {
    painter.fillPath(bezierPathWithRoundedRect(knob.adjusted(1.5, 1.5, -1.5, -1.5), 5),
                     QColor(255, 128, 0));
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const auto pieces = knobPieceRects(knob);
  for (int i = 0; i < 3; ++i) painter.drawImage(pieces[i], images[i]);
}

}  // namespace vesk
