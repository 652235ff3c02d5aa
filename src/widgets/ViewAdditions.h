#pragma once

#include <QSizeF>

class QWidget;

namespace vesk {

// Logical -> backing (device) pixel conversions of a view. Without a view the scale is 1 and
// every conversion returns its argument.
namespace NSViewAdditions {

double backingScaleFactor_VESK(const QWidget *view);
QSizeF convertSizeToBacking_VESK(const QWidget *view, const QSizeF &size);

}  // namespace NSViewAdditions
}  // namespace vesk
