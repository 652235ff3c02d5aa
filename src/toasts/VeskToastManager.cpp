/*
 * Holds the program's single current toast through a QPointer, so a toast destroyed elsewhere
 * reads as none. Setting a new one dismisses the old one before showing the new one, and closing
 * drops the current one at once.
 */
#include "toasts/VeskToastManager.h"

#include "platform/UserDefaults.h"
#include "toasts/VeskToast.h"

namespace vesk {

VeskToastManager &VeskToastManager::sharedManager() {
  static VeskToastManager manager;
  return manager;
}

void VeskToastManager::setCurrentToast(VeskToast *toast) {
  if (toast == mCurrentToast) {
    return;
  }
  if (VeskToast *old = mCurrentToast.data()) {
    old->dismiss();
  }
  mCurrentToast = toast;
  if (toast) {
    toast->showWindow();
  }
}

void VeskToastManager::closeCurrentToast() {
  if (VeskToast *toast = mCurrentToast.data()) {
    toast->closeNow();
  }
  mCurrentToast = nullptr;
}

UserDefaults &VeskToastManager::defaults() const { return mDefaults ? *mDefaults : UserDefaults::standard(); }

}  // namespace vesk
