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
class UserDefaults : public QObject {
  Q_OBJECT
 public:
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
  void setDouble(double value, const QString &key);
  void setString(const QString &value, const QString &key);
  void removeObjectForKey(const QString &key);

  // Writes the persistent domain atomically when it changed. False (and logged) on failure.
  bool synchronize();

  QString filePath() const { return mPath; }

 Q_SIGNALS:
  // Emitted on the writing thread after a value changed (NSUserDefaultsDidChangeNotification).
  void didChange();

 private:
  void load();
  QString mPath;
  mutable std::recursive_mutex mMutex;
  QVariantMap mRegistered;
  QVariantMap mPersistent;
  bool mDirty = false;
  bool mWritable = true;   // false when an unreadable file could not be kept aside
};

}  // namespace vesk
