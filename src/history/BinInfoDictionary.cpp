/*
 * Converts a capture record to and from the dictionary stored in an item's info file.
 * fromCaptureInfo writes fixed key names with fixed value types, leaving out invalid dates, null
 * strings and empty dictionaries. applyToCaptureInfo reads the same keys back through the local
 * type checks, so a value of the wrong type is skipped rather than converted. The two must agree
 * on key names, and the size is narrowed to single precision on both sides, so a round trip leaves
 * it unchanged.
 */
#include "history/BinInfoDictionary.h"

#include "platform/PropertyList.h"

namespace vesk::BinInfoDictionary {

namespace {

// An exact type match is required: a number or byte array stored under a string key counts as
// missing.
bool isString(const QVariant &value) { return value.typeId() == QMetaType::QString; }
bool isMap(const QVariant &value) { return value.typeId() == QMetaType::QVariantMap; }
// An invalid date counts as missing, so the caller fills it from the media file.
bool isDate(const QVariant &value) { return value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid(); }
// A stored boolean; older writers may have used a number for it.
bool isFlag(const QVariant &value) { return value.typeId() == QMetaType::Bool || PropertyList::isNumber(value); }

// The number of entries of any collection (array or dictionary); 0 for anything else.
qsizetype collectionCount(const QVariant &value) {
  // A string list counts too; for "sharedID" only the number of entries matters.
  switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
      return value.toList().size();
    case QMetaType::QVariantMap:
      return value.toMap().size();
    default:
      return 0;
  }
}

}  // namespace

QVariantMap fromCaptureInfo(const CaptureInfo &capture) {
  QVariantMap info;
  if (const QDateTime date = capture.lastModified(); date.isValid()) {
    info.insert(QStringLiteral("lastModificationDate"), date);
  }
  if (const QDateTime date = capture.createDate(); date.isValid()) {
    info.insert(QStringLiteral("creationDate"), date);
  }
  // Stored in single precision: the property-list writer keeps a value that fits a float in four
  // bytes.
  const QSizeF size = capture.size();
  // Example: a width of 0.1 is stored as 0.100000001490116..., the nearest float, so reading it
  // back and narrowing again gives the same value.
  info.insert(QStringLiteral("width"), double(float(size.width())));
  info.insert(QStringLiteral("height"), double(float(size.height())));
  const auto putString = [&info](const char *key, const QString &value) {
    // Null strings are left out, but an empty string that is not null is written.
    if (!value.isNull()) {
      info.insert(QString::fromLatin1(key), value);
    }
  };
  putString("name", capture.title());
  putString("profileGUID", capture.profileGUID());
  putString("shareLocation", capture.shareLocation());
  putString("sharedURL", capture.url());
  // The version and the two flags are always written, whatever their values.
  info.insert(QStringLiteral("version"), qint64(capture.version()));
  // Empty dictionaries are left out, and reading treats a missing one as absent.
  if (const QVariantMap profileInfo = capture.profileSpecificInfo(); !profileInfo.isEmpty()) {
    info.insert(QStringLiteral("profileInfo"), profileInfo);
  }
  if (const QVariantMap profile = capture.profileDictionary(); !profile.isEmpty()) {
    info.insert(QStringLiteral("profile"), profile);
  }
  info.insert(QStringLiteral("isOnline"), capture.isAlreadyShared());
  info.insert(QStringLiteral("isSharedToInternet"), capture.isSharedToInternet());
  return info;
}

void applyToCaptureInfo(const QVariantMap &dictionary, CaptureInfo &capture) {
  const auto value = [&dictionary](const char *key) { return dictionary.value(QString::fromLatin1(key)); };
  if (const QVariant date = value("lastModificationDate"); isDate(date)) {
    capture.setLastModified(date.toDateTime());
  }
  if (const QVariant date = value("creationDate"); isDate(date)) {
    capture.setCreateDate(date.toDateTime());
  }
  const QVariant width = value("width");
  const QVariant height = value("height");
  // The size is always set: a missing or non-number side becomes 0, replacing what the record
  // held.
  capture.setSize(QSizeF(PropertyList::isNumber(width) ? float(width.toDouble()) : 0.0f,
                         PropertyList::isNumber(height) ? float(height.toDouble()) : 0.0f));
  if (const QVariant name = value("name"); isString(name)) {
    capture.setTitle(name.toString());
  }
  if (const QVariant guid = value("profileGUID"); isString(guid)) {
    capture.setProfileGUID(guid.toString());
  }
  if (const QVariant location = value("shareLocation"); isString(location)) {
    capture.setShareLocation(location.toString());
  }
  if (const QVariant version = value("version"); PropertyList::isNumber(version)) {
    // The cast keeps only the low 32 bits of a larger stored integer.
    capture.setVersion(qint32(version.toLongLong()));
  }
  if (const QVariant profileInfo = value("profileInfo"); isMap(profileInfo)) {
    capture.setProfileSpecificInfo(profileInfo.toMap());
  }
  // A number also counts as a flag, and any non-zero number reads as true.
  if (const QVariant online = value("isOnline"); isFlag(online)) {
    capture.setIsAlreadyShared(online.toBool());
  } else {
    // The fallback always sets the flag: "sharedID" with two entries gives shared; with one entry,
    // none, or a value of another type, not shared.
    capture.setIsAlreadyShared(collectionCount(value("sharedID")) > 1);
  }
  // Unlike "isOnline", a missing "isSharedToInternet" leaves the record's value as it was.
  if (const QVariant internet = value("isSharedToInternet"); isFlag(internet)) {
    capture.setIsSharedToInternet(internet.toBool());
  }
  if (const QVariant url = value("sharedURL"); isString(url)) {
    capture.setUrl(url.toString());
  }
  if (const QVariant profile = value("profile"); isMap(profile)) {
    capture.setProfileDictionary(profile.toMap());
  }
  // Only the key's presence counts: even a false value marks the record dirty.
  if (dictionary.contains(QStringLiteral("isDirty"))) {
    capture.setIsDirty(true);
  }
}

}  // namespace vesk::BinInfoDictionary
