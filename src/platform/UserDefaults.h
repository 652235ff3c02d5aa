#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <mutex>

namespace vesk {

// The application's user defaults: a registration domain in memory and a persistent domain kept in
// an XML property list that holds only written values. Thread-safe.
//
// A file that does not parse (or is too large or too deep) is kept aside as ".corrupt" and the
// defaults start empty; a file that cannot be read for another reason (permissions, an I/O error)
// is left as it is, and so is one that could not be kept aside: the program then runs on the
// defaults and never writes over it. A symbolic link at the file's place is written through to
// its target. Every such problem is reported to the preferences log (PlatformLog) and announced by
// problemOccurred().
class UserDefaults : public QObject {
  Q_OBJECT
 public:
  enum class Problem {
    None,
    ReadFailed,    // the file could not be read and is left alone; nothing will be written
    KeptAside,     // the file did not parse and was kept aside; the defaults start empty
    WriteFailed,   // a change could not be saved
  };
  Q_ENUM(Problem)

  // The program's defaults, in Paths::preferencesFile().
  static UserDefaults &standard();

  explicit UserDefaults(QString plistPath, QObject *parent = nullptr);

  void registerDefaults(const QVariantMap &defaults);

  // Persistent value, else registered value, else an invalid QVariant.
  QVariant objectForKey(const QString &key) const;
  // Only the written value (invalid when the key was never written).
  QVariant persistentObjectForKey(const QString &key) const;

  // Typed reads with the usual coercions: numbers, numeric strings and booleans convert to one
  // another ("YES"/"true"/"1" are true); anything else gives 0, false or an empty value.
  QString stringForKey(const QString &key) const;
  qint64 integerForKey(const QString &key) const;
  double doubleForKey(const QString &key) const;
  bool boolForKey(const QString &key) const;
  QVariantMap dictionaryForKey(const QString &key) const;
  QVariantList arrayForKey(const QString &key) const;
  QByteArray dataForKey(const QString &key) const;

  void setObject(const QVariant &value, const QString &key);   // invalid value = remove
  void setInteger(qint64 value, const QString &key);
  void setBool(bool value, const QString &key);
  void setString(const QString &value, const QString &key);
  void removeObjectForKey(const QString &key);

  // Writes the persistent domain atomically when it changed. False (and logged) on failure.
  bool synchronize();

  QString filePath() const { return mPath; }

  // The problem met while the file was read at construction (before anyone could connect to
  // problemOccurred), with its description; Problem::None when it was read or absent.
  Problem loadProblem() const;
  QString loadProblemText() const;

  // The user-defaults form of a value read as a boolean: numbers are true when not zero, strings
  // when they read "YES"/"true" (any case) or a non-zero number, anything else is false.
  static bool boolFromValue(const QVariant &value);

 Q_SIGNALS:
  // Emitted on the writing thread after a value changed.
  void didChange();
  // Emitted on the thread that met the problem (a save fails on the thread that synchronises).
  void problemOccurred(vesk::UserDefaults::Problem problem, const QString &text);

 private:
  void load();
  void report(Problem problem, const QString &text);
  QString mPath;
  mutable std::recursive_mutex mMutex;
  QVariantMap mRegistered;
  QVariantMap mPersistent;
  bool mDirty = false;
  bool mWritable = true;   // false when the file could not be read and was not kept aside
  Problem mLoadProblem = Problem::None;
  QString mLoadProblemText;
};

}  // namespace vesk
