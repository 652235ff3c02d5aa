#include "platform/UserDefaults.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"

#include <QFileInfo>
#include <QtGlobal>

#include <cmath>
#include <limits>

namespace vesk {

namespace {

using PropertyList::isNumber;

// A string that holds a number, white space around it allowed, reads as that number; any other
// string reads as 0.
double numberFromString(const QString &text) {
  bool ok = false;
  const double number = text.trimmed().toDouble(&ok);
  return ok ? number : 0.0;
}

// A real read as an integer: truncated toward zero, clamped to the integer range, NaN as 0 (a
// plain cast of an out-of-range real is undefined).
qint64 wholeNumber(double number) {
  if (std::isnan(number)) {
    return 0;
  }
  constexpr double kLimit = 9223372036854775808.0;   // 2^63
  if (number >= kLimit) {
    return std::numeric_limits<qint64>::max();
  }
  if (number < -kLimit) {
    return std::numeric_limits<qint64>::min();
  }
  return static_cast<qint64>(number);
}

bool boolFromString(const QString &text) {
  const QString trimmed = text.trimmed();
  if (trimmed.compare(u"YES", Qt::CaseInsensitive) == 0 || trimmed.compare(u"true", Qt::CaseInsensitive) == 0) {
    return true;
  }
  return numberFromString(trimmed) != 0.0;
}

}  // namespace

UserDefaults &UserDefaults::standard() {
  static UserDefaults instance([] {
    if (auto made = Paths::ensurePrivateDir(Paths::preferencesDir()); !made) {
      qWarning("UserDefaults: cannot create the preferences folder: %s", qPrintable(made.error()));
    }
    return Paths::preferencesFile();
  }());
  return instance;
}

UserDefaults::UserDefaults(QString plistPath, QObject *parent) : QObject(parent), mPath(std::move(plistPath)) {
  load();
}

void UserDefaults::load() {
  if (!QFileInfo::exists(mPath)) {
    return;
  }
  auto value = PropertyList::readFile(mPath);
  QString problem;
  if (!value) {
    problem = value.error();
  } else if (value->typeId() != QMetaType::QVariantMap) {
    problem = QStringLiteral("%1: the root is not a dictionary").arg(mPath);
  } else {
    mPersistent = value->toMap();
    return;
  }
  // Keep the unreadable file for the user; the defaults start empty and the next write creates a
  // fresh file. If it cannot be moved, never write over it.
  if (auto aside = AtomicFile::keepAside(mPath); aside) {
    qWarning("UserDefaults: unreadable preferences (%s) kept as %s; starting from the defaults",
             qPrintable(problem), qPrintable(*aside));
  } else {
    mWritable = false;
    qWarning("UserDefaults: unreadable preferences (%s) could not be kept aside (%s); they will not be "
             "written over",
             qPrintable(problem), qPrintable(aside.error()));
  }
}

void UserDefaults::registerDefaults(const QVariantMap &defaults) {
  std::lock_guard lock(mMutex);
  mRegistered.insert(defaults);
}

QVariant UserDefaults::objectForKey(const QString &key) const {
  std::lock_guard lock(mMutex);
  if (auto found = mPersistent.constFind(key); found != mPersistent.cend()) {
    return *found;
  }
  return mRegistered.value(key);
}

QVariant UserDefaults::persistentObjectForKey(const QString &key) const {
  std::lock_guard lock(mMutex);
  return mPersistent.value(key);
}

QString UserDefaults::stringForKey(const QString &key) const {
  const QVariant value = objectForKey(key);
  if (value.typeId() == QMetaType::QString) {
    return value.toString();
  }
  if (value.typeId() == QMetaType::Bool) {
    return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  }
  if (isNumber(value)) {
    return value.toString();
  }
  return {};
}

qint64 UserDefaults::integerForKey(const QString &key) const {
  const QVariant value = objectForKey(key);
  if (value.typeId() == QMetaType::Bool) {
    return value.toBool() ? 1 : 0;
  }
  if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
    return wholeNumber(value.toDouble());
  }
  if (isNumber(value)) {
    return value.toLongLong();
  }
  if (value.typeId() == QMetaType::QString) {
    bool ok = false;
    const qint64 whole = value.toString().trimmed().toLongLong(&ok);
    return ok ? whole : wholeNumber(numberFromString(value.toString()));
  }
  return 0;
}

double UserDefaults::doubleForKey(const QString &key) const {
  const QVariant value = objectForKey(key);
  if (value.typeId() == QMetaType::Bool) {
    return value.toBool() ? 1.0 : 0.0;
  }
  if (isNumber(value)) {
    return value.toDouble();
  }
  if (value.typeId() == QMetaType::QString) {
    return numberFromString(value.toString());
  }
  return 0.0;
}

bool UserDefaults::boolForKey(const QString &key) const {
  const QVariant value = objectForKey(key);
  if (value.typeId() == QMetaType::Bool) {
    return value.toBool();
  }
  if (isNumber(value)) {
    return value.toDouble() != 0.0;
  }
  if (value.typeId() == QMetaType::QString) {
    return boolFromString(value.toString());
  }
  return false;
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const {
  const QVariant value = objectForKey(key);
  return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QVariantList UserDefaults::arrayForKey(const QString &key) const {
  const QVariant value = objectForKey(key);
  return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QByteArray UserDefaults::dataForKey(const QString &key) const {
  const QVariant value = objectForKey(key);
  return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

void UserDefaults::setObject(const QVariant &value, const QString &key) {
  if (!value.isValid()) {
    removeObjectForKey(key);
    return;
  }
  // Only what a property list can hold is accepted, so a bad value cannot make the file unwritable.
  if (auto check = PropertyList::toData(value, PlistFormat::Binary); !check) {
    qWarning("UserDefaults: value for \"%s\" not stored: %s", qPrintable(key), qPrintable(check.error()));
    return;
  }
  {
    std::lock_guard lock(mMutex);
    mPersistent.insert(key, value);
    mDirty = true;
  }
  Q_EMIT didChange();
}

void UserDefaults::setInteger(qint64 value, const QString &key) { setObject(QVariant(value), key); }
void UserDefaults::setBool(bool value, const QString &key) { setObject(QVariant(value), key); }
void UserDefaults::setDouble(double value, const QString &key) { setObject(QVariant(value), key); }
void UserDefaults::setString(const QString &value, const QString &key) { setObject(QVariant(value), key); }

void UserDefaults::removeObjectForKey(const QString &key) {
  {
    std::lock_guard lock(mMutex);
    if (mPersistent.remove(key) == 0) {
      return;
    }
    mDirty = true;
  }
  Q_EMIT didChange();
}

bool UserDefaults::synchronize() {
  std::lock_guard lock(mMutex);
  if (!mDirty) {
    return true;
  }
  if (!mWritable) {
    qWarning("UserDefaults: %s is left as it is (it could not be read)", qPrintable(mPath));
    return false;
  }
  if (auto written = PropertyList::writeFile(mPath, mPersistent, PlistFormat::Xml); !written) {
    qWarning("UserDefaults: cannot write the preferences: %s", qPrintable(written.error()));
    return false;
  }
  mDirty = false;
  return true;
}

}  // namespace vesk
