#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <expected>
#include <memory>

namespace vesk {

// A persistent dictionary in an ndbm database file (gdbm's ndbm interface: "<path>.dir" and
// "<path>.pag", private to the user). Keys and values are property-list values (strings, numbers,
// dates, data, lists, dictionaries), stored as keyed archives. Each write is closed and reopened so
// that it is on disk when setObject returns. Used on one thread, the one that made it.
class HVNDBMDictionary {
 public:
  struct Error {
    enum class Kind {
      FolderNotMade,
      NotAFolder,
      OpenFailed,
      NotPropertyList,
      StoreFailed,
      Unreadable
    };
    Kind kind;
    QString message;
  };

  // Makes every missing folder above `path`, then opens the database read-write, creating it
  // (mode 0600) when missing. A path part that exists but is no folder, or a folder that cannot be
  // made, is an error.
  static std::expected<std::unique_ptr<HVNDBMDictionary>, Error> initWithDBPath(
      const QString &path);
  ~HVNDBMDictionary();

  // The value stored under the key; an invalid QVariant when there is none.
  std::expected<QVariant, Error> objectForKey(const QVariant &key) const;
  // Stores (replacing) the value under the key; both must be property-list values.
  std::expected<void, Error> setObject(const QVariant &object, const QVariant &key);
  // Every entry as "key => value", also written to the log.
  QStringList dump() const;


 private:
  struct Database;  // the open ndbm handle
  explicit HVNDBMDictionary(QString path);
  std::expected<void, Error> open();

  QString mDBPath;
  std::unique_ptr<Database> mDb;
};

}  // namespace vesk
