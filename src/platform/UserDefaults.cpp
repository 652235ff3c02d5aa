#include "platform/UserDefaults.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/PlatformLog.h"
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
      PlatformLog::report(PlatformLog::Topic::Preferences,
                          QStringLiteral("UserDefaults: cannot create the preferences folder: %1").arg(made.error()));
    }
    return Paths::preferencesFile();
  }());
  return instance;
}

UserDefaults::UserDefaults(QString plistPath, QObject *parent) : QObject(parent), mPath(std::move(plistPath)) {
  load();
}

void UserDefaults::load() {
  // Missing, or a link to a file not made yet: nothing to read, the first save creates it.
  if (!QFileInfo::exists(mPath)) {
    return;
  }
  auto value = PropertyList::read(mPath);
  if (value && value->typeId() == QMetaType::QVariantMap) {
    mPersistent = value->toMap();
    return;
  }
  if (!value && value.error().kind == PropertyList::ReadError::Kind::Unreadable) {
    // The file may be perfectly good (a passing permission or disk problem): never touch it.
    mWritable = false;
    mLoadProblem = Problem::ReadFailed;
    mLoadProblemText = value.error().text;
    report(Problem::ReadFailed,
           QStringLiteral("UserDefaults: cannot read the preferences (%1); running on the defaults, the file is "
                          "left as it is")
               .arg(value.error().text));
    return;
  }
  const QString problem = value ? QStringLiteral("%1: the root is not a dictionary").arg(mPath) : value.error().text;
  // Keep the unreadable file for the user; the defaults start empty and the next write creates a
  // fresh file. If it cannot be moved, never write over it.
  if (auto aside = AtomicFile::keepAside(mPath); aside) {
    mLoadProblem = Problem::KeptAside;
    mLoadProblemText = *aside;
    report(Problem::KeptAside, QStringLiteral("UserDefaults: unreadable preferences (%1) kept as %2; starting "
                                              "from the defaults")
                                   .arg(problem, *aside));
  } else {
    mWritable = false;
    mLoadProblem = Problem::ReadFailed;
    mLoadProblemText = problem;
    report(Problem::ReadFailed, QStringLiteral("UserDefaults: unreadable preferences (%1) could not be kept "
                                               "aside (%2); they will not be written over")
                                    .arg(problem, aside.error()));
  }
}

void UserDefaults::report(Problem problem, const QString &text) {
  PlatformLog::report(PlatformLog::Topic::Preferences, text);
  Q_EMIT problemOccurred(problem, text);
}

UserDefaults::Problem UserDefaults::loadProblem() const {
  std::lock_guard lock(mMutex);
  return mLoadProblem;
}

QString UserDefaults::loadProblemText() const {
  std::lock_guard lock(mMutex);
  return mLoadProblemText;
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

bool UserDefaults::boolForKey(const QString &key) const { return boolFromValue(objectForKey(key)); }

bool UserDefaults::boolFromValue(const QVariant &value) {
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
    PlatformLog::report(PlatformLog::Topic::Preferences,
                        QStringLiteral("UserDefaults: value for \"%1\" not stored: %2").arg(key, check.error()));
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

namespace {

// Where the file is written: through symbolic links to their final target (a dangling link to the
// file it names), so a linked preferences file stays linked.
std::expected<QString, QString> writeTarget(const QString &path) {
  QString current = path;
  for (int hops = 0; hops < 40; ++hops) {
    const QFileInfo info(current);
    if (!info.isSymLink()) {
      return current;
    }
    current = info.symLinkTarget();
  }
  return std::unexpected(QStringLiteral("%1: too many levels of symbolic links").arg(path));
}

}  // namespace

bool UserDefaults::synchronize() {
  QString failure;
  {
    std::lock_guard lock(mMutex);
    if (!mDirty) {
      return true;
    }
    if (!mWritable) {
      // Already reported when the file was read; the changes stay in memory.
      return false;
    }
    const auto target = writeTarget(mPath);
    const auto written = target ? PropertyList::writeFile(*target, mPersistent, PlistFormat::Xml,
                                                          AtomicFile::Flush::InBackground)
                                : std::expected<void, QString>(std::unexpected(target.error()));
    if (written) {
      mDirty = false;
      return true;
    }
    failure = written.error();
  }
  // Reported without the lock, so a slot may read the defaults.
  report(Problem::WriteFailed, QStringLiteral("UserDefaults: cannot write the preferences: %1").arg(failure));
  return false;
}

}  // namespace vesk
