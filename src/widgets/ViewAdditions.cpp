#include "widgets/ViewAdditions.h"

#include <QWidget>

namespace vesk::NSViewAdditions {

double backingScaleFactor_VESK(const QWidget *view) {
  return view ? view->devicePixelRatioF() : 1.0;
}

QRectF convertRectToBacking_VESK(const QWidget *view, const QRectF &rect) {
  const double s = backingScaleFactor_VESK(view);
  return {rect.topLeft() * s, rect.size() * s};
}

QRectF convertRectFromBacking_VESK(const QWidget *view, const QRectF &rect) {
  const double s = backingScaleFactor_VESK(view);
  return {rect.topLeft() / s, rect.size() / s};
}

QSizeF convertSizeToBacking_VESK(const QWidget *view, const QSizeF &size) {
  return size * backingScaleFactor_VESK(view);
}

QSizeF convertSizeFromBacking_VESK(const QWidget *view, const QSizeF &size) {
  return size / backingScaleFactor_VESK(view);
}

}  // namespace vesk::NSViewAdditions
