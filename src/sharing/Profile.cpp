/*
 * Holds one value per setting, covering the base settings and then the profile class's own, keyed
 * by setting key in mValues under mMutex. The constructor fills them from a stored dictionary.
 * setValue() converts, compares and stores a value, then notifies the weakly held update handler
 * outside the lock for announced settings. copy() and isEqual() both work from
 * serializeToDictionary(), so only stored, present values take part in them.
 */
#include "sharing/Profile.h"

#include "core/CaptureInfo.h"
#include "log/HVLog.h"
#include "sharing/ResultTypeBase.h"

#include <typeinfo>

namespace vesk {

const std::vector<ProfileSetting> &Profile::baseSettings() {
  // A function-local static is built once, so the pointers setting() returns into it stay valid
  // for the program's life.
  static const std::vector<ProfileSetting> settings{
      {kIsEmbed, false, SettingChange::Silent, SettingStorage::Stored},
  };
  return settings;
}

template <typename Visit>
void Profile::forEachSetting(Visit &&visit) const {
  // Base settings come first. For a key in both lists, setting() returns the base entry, while the
  // constructor's later insert leaves the class's value in mValues.
  for (const ProfileSetting &each : baseSettings()) visit(each);
  for (const ProfileSetting &each : mClass.settings) visit(each);
}

Profile::Profile(const ProfileClass &profileClass, const QVariantMap &dictionary)
    : mClass(profileClass) {
  forEachSetting([&](const ProfileSetting &each) {
    // A setting that is not stored starts at its default whatever the dictionary holds. A stored
    // one missing from the dictionary reaches valueFrom as an invalid QVariant.
    mValues.insert(each.key, each.storage == SettingStorage::Stored
                                 ? each.valueFrom(dictionary.value(each.key))
                                 : each.defaultValue);
  });
}

const ProfileSetting *Profile::setting(const QString &key) const {
  const ProfileSetting *found = nullptr;
  forEachSetting([&](const ProfileSetting &each) {
    if (!found && each.key == key) found = &each;
  });
  return found;
}

bool Profile::supportsCapture(const CaptureInfo &capture) const {
  using enum CaptureInfo::ItemType;
  switch (capture.itemType()) {
    case PNG: return supportsFileTypes() & FileTypes::Image;
    case SWF: return supportsFileTypes() & FileTypes::SWF;
    case MP4:
    // MP4 and MOV both need MPEG4 support.
    case MOV: return supportsFileTypes() & FileTypes::MPEG4;
    case Other: return false;
  }
  // Reached only for an item type outside the enum.
  return false;
}

QVariantMap Profile::generateResultTypeDictionary(const CaptureInfo &capture) const {
  switch (resultType()) {
    case ResultTypeKind::ClipboardString:
      return {{ResultTypeBase::kClipboardContents, capture.url()}};
    case ResultTypeKind::ClipboardImage:
      return {{ResultTypeBase::kClipboardContents, capture.filePath()}};
    case ResultTypeKind::None: break;
  }
  return {};
}

QVariantMap Profile::serializeToDictionary() const {
  QVariantMap dictionary;
  std::lock_guard lock(mMutex);
  forEachSetting([&](const ProfileSetting &each) {
    // Values that are not stored, or that isAbsent() reports, are left out, so the dictionary
    // holds only what the constructor reads back.
    if (each.storage != SettingStorage::Stored) return;
    const QVariant stored = mValues.value(each.key);
    if (each.isAbsent(stored)) return;
    dictionary.insert(each.key, stored);
  });
  return dictionary;
}

Profile::Ptr Profile::copy() const {
  // The copy gets new values from the class's factory, so settings that are not stored return to
  // their defaults. The result is null when the class has no factory.
  return mClass.make ? mClass.make(serializeToDictionary()) : nullptr;
}

bool Profile::isEqual(const Profile &other) const {
  if (this == &other) return true;
  // The same destination: the same C++ class described by the same profile class.
  if (typeid(*this) != typeid(other) || &mClass != &other.mClass) return false;
  // Each profile's lock is taken in turn, never both at once. A key left out as absent compares as
  // an invalid QVariant.
  const QVariantMap mine = serializeToDictionary();
  const QVariantMap theirs = other.serializeToDictionary();
  bool equal = true;
  forEachSetting([&](const ProfileSetting &each) {
    if (each.storage == SettingStorage::Stored)
      equal = equal && each.sameValue(mine.value(each.key), theirs.value(each.key));
  });
  return equal;
}

QVariant Profile::value(const QString &key) const {
  std::lock_guard lock(mMutex);
  return mValues.value(key);
}

bool Profile::setValue(const QString &key, const QVariant &value,
                       const std::function<bool(const QVariant &current)> &keepCurrent) {
  const ProfileSetting *changed = setting(key);
  if (!changed) {
    // A setter of a key the class does not list: a mistake in the class, never the user's.
    HVLogWithPrefix(LogCategory::Error, "%s has no setting \"%s\"", qPrintable(mClass.className),
                    qPrintable(key));
    Q_ASSERT(changed);
    return false;
  }
  // The incoming value is converted with typed() before it is compared, so it is judged in the
  // form it will be kept in.
  const QVariant typed = changed->typed(value);
  {
    std::lock_guard lock(mMutex);
    QVariant &current = mValues[key];
    // keepCurrent runs under the lock, so its check and the store below cannot be split by another
    // setter.
    if (keepCurrent && keepCurrent(current)) return false;
    // A change between absent and present counts even when sameValue() calls the two equal.
    const bool same = changed->sameValue(current, typed) &&
                      changed->isAbsent(current) == changed->isAbsent(typed);
    current = typed;
    if (same) return false;
  }
  // The lock is released first, because profileUpdated() takes it again and the handler may read
  // values back.
  if (changed->change == SettingChange::Announced) profileUpdated();
  return true;
}

void Profile::setUpdateHandlerDelegate(std::weak_ptr<ProfileUpdateHandlerProtocol> handler) {
  std::lock_guard lock(mMutex);
  mUpdateHandler = std::move(handler);
}

void Profile::profileUpdated() {
  std::shared_ptr<ProfileUpdateHandlerProtocol> handler;
  {
    std::lock_guard lock(mMutex);
    handler = mUpdateHandler.lock();
  }
  // The weak reference is locked under the mutex but the handler is called without it. A handler
  // already destroyed is skipped.
  if (handler) handler->handleUpdatedProfile(*this);
}

void Profile::setTextIgnoringCase(const QString &key, const QString &value) {
  if (value.isNull()) return;
  // A null value is ignored. Stored text that differs only in case is kept: "Photos" stays when
  // "photos" is set. A null current text is always replaced.
  setValue(key, value, [&](const QVariant &current) {
    const QString text = current.toString();
    return !text.isNull() && text.compare(value, Qt::CaseInsensitive) == 0;
  });
}

}  // namespace vesk
