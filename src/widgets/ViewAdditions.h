#pragma once

#include <QRectF>
#include <QSizeF>

class QWidget;

namespace vesk {

// Logical <-> backing (device) pixel conversions of a view. Without a view the scale is 1 and
// every conversion returns its argument.
namespace NSViewAdditions {

double backingScaleFactor_VESK(const QWidget *view);
QRectF convertRectToBacking_VESK(const QWidget *view, const QRectF &rect);
QRectF convertRectFromBacking_VESK(const QWidget *view, const QRectF &rect);
QSizeF convertSizeToBacking_VESK(const QWidget *view, const QSizeF &size);
QSizeF convertSizeFromBacking_VESK(const QWidget *view, const QSizeF &size);

}  // namespace NSViewAdditions
}  // namespace vesk
