#include "sharing/ProfileViewControllerBase.h"

#include "sharing/MaxLengthFormatter.h"

namespace vesk {

QValidator *ProfileViewControllerBase::makeButtonNameFormatter(QObject *parent) {
  return MaxLengthFormatter::formatterWithMaxLength(kButtonNameMaxLength, parent);
}

bool ProfileViewControllerBase::setButtonName(const QString &name) {
  if (name.size() > kButtonNameMaxLength) return false;
  mButtonName = name;
  return true;
}

void ProfileViewControllerBase::reloadButtonModelInfo() {
  const QString name = mButtonBeingEdited.name();
  mButtonName = name.isEmpty() ? profileClass().profileName : name;
}

ButtonModel ProfileViewControllerBase::resultButtonModel() {
  ButtonModel button;
  button.setName(mButtonName);
  button.setIconPath(profileClass().defaultButtonIconPath);
  return button;
}

std::optional<QVariantMap> ProfileViewControllerBase::verify() {
  if (mButtonName.isEmpty()) mButtonName = profileClass().profileName;
  return std::nullopt;
}

}  // namespace vesk
