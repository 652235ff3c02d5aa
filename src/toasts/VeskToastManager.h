#pragma once

#include <QPointer>

#include "toasts/VeskToast.h"

namespace vesk {

class UserDefaults;

// The one current toast of the program. GUI thread.
class VeskToastManager {
 public:
  static VeskToastManager &sharedManager();

  VeskToast *currentToast() const { return mCurrentToast.data(); }
  // Makes `toast` current and shows it; the old one is dismissed (it fades and goes). Nothing
  // happens when `toast` is already current; nullptr only dismisses the current one.
  void setCurrentToast(VeskToast *toast);
  // Closes the current toast's window at once and clears it (a capture, share or delete starts).
  void closeCurrentToast();

  // The user defaults that hold "AutoHideToasts" (the program's own unless set).
  UserDefaults &defaults() const;
  void setDefaults(UserDefaults *defaults) { mDefaults = defaults; }

 private:
  VeskToastManager() = default;

  QPointer<VeskToast> mCurrentToast;
  UserDefaults *mDefaults = nullptr;
};

}  // namespace vesk
