#include "destinations/web/WebAccountPane.h"

#include "widgets/FieldEdits.h"

#include <QLineEdit>

namespace vesk {

WebAccountPane::WebAccountPane() = default;

WebAccountPane::~WebAccountPane() = default;

QWidget *WebAccountPane::view() {
  if (!mView) buildView();
  return mView.get();
}

void WebAccountPane::reloadButtonModelInfo() {
  ProfileViewControllerBase::reloadButtonModelInfo();
  if (mButtonNameField) FieldEdits::load(*mButtonNameField, buttonName());
}

}  // namespace vesk
