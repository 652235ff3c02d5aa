/*
 * Builds the view once, on first request, through the subclass's buildView.
 */
#include "destinations/web/WebAccountPane.h"

namespace vesk {

WebAccountPane::WebAccountPane() = default;

WebAccountPane::~WebAccountPane() = default;

QWidget *WebAccountPane::view() {
  if (!mView) buildView();
  return mView.get();
}

}  // namespace vesk
