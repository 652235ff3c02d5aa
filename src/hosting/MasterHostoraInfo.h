#pragma once

#include <QString>
#include <QVariantMap>
#include <mutex>

#include "core/DefaultsKeys.h"
#include "core/NotificationNames.h"

namespace vesk {

class UserDefaults;

// The default hosting account: the e-mail of the account made or signed in to at the first launch
// (or chosen later), kept in the user default OvlUDMasterHRAccount, and, for this run only, that
// sign-in's login result. Thread-safe: read from share threads, written by the sign-in flow.
class MasterHostoraInfo {
 public:
  // The program's instance, on the standard user defaults.
  static MasterHostoraInfo &sharedMasterInfo();

  // Reads the stored e-mail from `defaults`, which must outlive the instance.
  explicit MasterHostoraInfo(UserDefaults &defaults);

  // Null until one is set.
  QString defaultEmailAddress() const;
  // Stores the address and synchronises the defaults; every set after the first posts
  // PrefsAccountChanged (core/NotificationNames.h), even with the same address.
  void setDefaultEmailAddress(const QString &address);
  // The first launch's login result ("emailAddress", "authCode", "userName", ...): memory only.
  QVariantMap defaultAccountInfo() const;
  // Keeps it and makes its "emailAddress" the default address.
  void setDefaultAccountInfo(const QVariantMap &info);

 private:
  UserDefaults &mDefaults;
  mutable std::mutex mMutex;
  QString mDefaultEmailAddress;
  bool mAddressWasSet = false;
  QVariantMap mDefaultAccountInfo;
};

}  // namespace vesk
