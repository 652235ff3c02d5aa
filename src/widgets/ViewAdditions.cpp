/*
 * The scale is the widget's device pixel ratio, or 1 without a widget. Sizes are multiplied by it.
 */
#include "widgets/ViewAdditions.h"

#include <QWidget>

namespace vesk::NSViewAdditions {

double backingScaleFactor_VESK(const QWidget *view) {
  return view ? view->devicePixelRatioF() : 1.0;
}

QSizeF convertSizeToBacking_VESK(const QWidget *view, const QSizeF &size) {
  return size * backingScaleFactor_VESK(view);
}

}  // namespace vesk::NSViewAdditions
