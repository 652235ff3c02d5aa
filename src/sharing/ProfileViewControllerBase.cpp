#include "sharing/ProfileViewControllerBase.h"

#include <QWidget>
#include <algorithm>

namespace vesk {

void ProfileViewControllerBase::setButtonName(const QString &name) {
  mButtonName = name.left(kButtonNameMaxLength);
  if (mShowName) mShowName(mButtonName);
}

void ProfileViewControllerBase::buttonNameEdited(const QString &name) {
  mButtonName = name.left(kButtonNameMaxLength);
  mButtonBeingEdited.setName(mButtonName);
}

void ProfileViewControllerBase::reloadButtonModelInfo() {
  const QString name = mButtonBeingEdited.name();
  setButtonName(name.isEmpty() ? profileClass().profileName : name);
}

ButtonModel ProfileViewControllerBase::resultButtonModel() {
  ButtonModel button;
  button.setName(mButtonName);
  button.setIconPath(profileClass().defaultButtonIconPath);
  return button;
}

std::expected<void, QStringList> ProfileViewControllerBase::verify() {
  if (mButtonName.isEmpty()) setButtonName(profileClass().profileName);
  return {};
}

void ProfileViewControllerBase::resizeParentWindow(DetailVisibility visibility, QWidget *detail) {
  QWidget *pane = view();
  const bool hide = visibility == DetailVisibility::Hidden;
  if (!detail || !pane || detail->isHidden() == hide) return;
  // A detail that was never laid out has no height of its own yet: it will take its size hint.
  const int detailHeight =
      detail->testAttribute(Qt::WA_Resized) ? detail->height() : detail->sizeHint().height();
  const int change = hide ? -detailHeight : detailHeight;
  detail->setHidden(hide);
  pane->resize(pane->width(), std::max(0, pane->height() + change));

  QWidget *window = pane->window();
  if (window == pane) return;
  // A resize still running counts as done: its end is where this one starts from.
  QRect target = window->geometry();
  if (mWindowAnimation && mWindowAnimation->targetObject() == window) {
    target = mWindowAnimation->endValue().toRect();
    mWindowAnimation->stop();
  }
  target.setHeight(std::max(1, target.height() + change));   // the top edge stays
  mWindowAnimation = new QPropertyAnimation(window, "geometry", window);
  mWindowAnimation->setDuration(kResizeAnimationMs);
  mWindowAnimation->setEndValue(target);
  mWindowAnimation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace vesk
