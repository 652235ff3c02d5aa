/*
 * Keeps the default account's e-mail address and login result behind one mutex, and mirrors the
 * address into the user defaults on every set. The constructor replays a stored address through
 * the setter. That first set marks the address as set without posting, so only later sets notify
 * observers.
 */
#include "hosting/MasterHostoraInfo.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace vesk {

MasterHostoraInfo &MasterHostoraInfo::sharedMasterInfo() {
  // A function-local static, built on the first call and bound to the standard defaults for the
  // rest of the program.
  static MasterHostoraInfo instance(UserDefaults::standard());
  return instance;
}

MasterHostoraInfo::MasterHostoraInfo(UserDefaults &defaults) : mDefaults(defaults) {
  const QString stored = defaults.stringForKey(QString::fromLatin1(OvlUDMasterHRAccount));
  if (!stored.isEmpty()) setDefaultEmailAddress(stored);
}

QString MasterHostoraInfo::defaultEmailAddress() const {
  std::lock_guard lock(mMutex);
  return mDefaultEmailAddress;
}

void MasterHostoraInfo::setDefaultEmailAddress(const QString &address) {
  bool changed = false;
  {
    std::lock_guard lock(mMutex);
    // Records whether any earlier set happened, not whether the value differs. The first call,
    // often the constructor's, posts nothing.
    changed = mAddressWasSet;
    mAddressWasSet = true;
    mDefaultEmailAddress = address;
  }
  // Written outside the lock, so a concurrent setter may store its address in memory and in the
  // defaults in a different order.
  mDefaults.setString(address, QString::fromLatin1(OvlUDMasterHRAccount));
  mDefaults.synchronize();
  // Posted outside the lock: observers read the new address back.
  if (changed) NotificationCenter::defaultCenter().post(PrefsAccountChanged, this);
}

QVariantMap MasterHostoraInfo::defaultAccountInfo() const {
  std::lock_guard lock(mMutex);
  return mDefaultAccountInfo;
}

void MasterHostoraInfo::setDefaultAccountInfo(const QVariantMap &info) {
  {
    std::lock_guard lock(mMutex);
    mDefaultAccountInfo = info;
  }
  // A missing "emailAddress" yields an empty string, which is still stored and still counts as a
  // set.
  setDefaultEmailAddress(info.value(QStringLiteral("emailAddress")).toString());
}

}  // namespace vesk
