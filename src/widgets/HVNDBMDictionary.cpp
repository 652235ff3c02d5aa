/*
 * Keeps a key-value store on disk through the ndbm C interface. Keys and values must be plain
 * property-list values; they are turned into binary keyed archives and handed to ndbm as raw
 * bytes. initWithDBPath makes the parent folders, then open() creates or opens the file, and the
 * Database holder closes the handle whenever it is replaced or destroyed. setObject stores and
 * then reopens the file, and reads decode the archive back into a QVariant. Each failure returns
 * an Error with a kind and a message.
 */
#include "widgets/HVNDBMDictionary.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/FileUtilities.h"
#include "platform/KeyedArchive.h"
#include "platform/PropertyList.h"

// gdbm's ndbm header declares C functions without saying so.
extern "C" {
#include <ndbm.h>
}

namespace vesk {

namespace {

using Error = HVNDBMDictionary::Error;

std::unexpected<Error> failure(Error::Kind kind, QString message) {
  return std::unexpected(Error{kind, std::move(message)});
}

// Plain property-list values only: no archived objects, colours or other types.
bool isPropertyListValue(const QVariant &value, int depth = 0) {
  // Stops at 64 levels of nested lists or maps, so a deeply nested value is refused instead of
  // recursing without bound.
  if (depth > 64) {
    return false;
  }
  switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QDateTime:
    case QMetaType::QByteArray:
      return true;
    case QMetaType::QVariantList:
      // Only the map's values are checked here. Its keys are QStrings, which are property-list
      // values already.
      return std::ranges::all_of(
          value.toList(), [depth](const QVariant &v) { return isPropertyListValue(v, depth + 1); });
    case QMetaType::QVariantMap: {
      const QVariantMap map = value.toMap();
      return std::ranges::all_of(
          map, [depth](const QVariant &v) { return isPropertyListValue(v, depth + 1); });
    }
    default:
      return false;
  }
}

// `what` only names the argument ("key" or "value") in the message. The same check and encoding
// are used for keys and values, so equal keys give equal bytes for ndbm to match.
std::expected<QByteArray, Error> archive(const QVariant &value, const char *what) {
  if (!isPropertyListValue(value)) {
    return failure(Error::Kind::NotPropertyList,
                   QStringLiteral("The %1 is not a property-list value").arg(QLatin1String(what)));
  }
  auto data = KeyedArchive::toData(value, PlistFormat::Binary);
  if (!data) {
    return failure(Error::Kind::NotPropertyList, data.error());
  }
  return *data;
}

// datum holds a non-const char pointer, which is why the cast is there. The datum borrows the
// QByteArray's storage, so the array must outlive every ndbm call made with it.
datum datumOf(const QByteArray &bytes) {
  return datum{const_cast<char *>(bytes.constData()), int(bytes.size())};
}

// Makes the folders above `path` one at a time, so a part that is a file is told apart.
std::expected<void, Error> makeFolders(const QString &path) {
  // Worked example: "/a/b/store" gives the folder "/a/b" and the parts "a" and "b", so "/a" is
  // checked first and then "/a/b". absolutePath also turns a relative path into an absolute one.
  const QString folder = QFileInfo(path).absolutePath();
  const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
  QString prefix;
  for (const QString &part : parts) {
    prefix += u'/' + part;
    const QByteArray native = QFile::encodeName(prefix);
    struct stat info {};
    // stat follows symbolic links, so a link to a folder passes. Anything else that exists is
    // reported as NotAFolder, and no mkdir is attempted on it.
    if (::stat(native.constData(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) {
        return failure(Error::Kind::NotAFolder, QStringLiteral("%1 is not a folder").arg(prefix));
      }
      continue;
    }
    // EEXIST is accepted because the folder may appear between the stat and the mkdir. New folders
    // are private to the user (0700).
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
      return failure(Error::Kind::FolderNotMade,
                     FileUtilities::errnoText(QStringLiteral("Cannot make %1").arg(prefix), errno));
    }
  }
  return {};
}

}  // namespace

struct HVNDBMDictionary::Database {
  DBM *db;
  ~Database() { dbm_close(db); }
};

std::expected<std::unique_ptr<HVNDBMDictionary>, Error> HVNDBMDictionary::initWithDBPath(
    const QString &path) {
  // An empty path is reported as OpenFailed; no folder is made.
  if (path.isEmpty()) {
    return failure(Error::Kind::OpenFailed, QStringLiteral("No database path"));
  }
  if (auto made = makeFolders(path); !made) {
    return std::unexpected(made.error());
  }
  // The constructor is private, so make_unique cannot reach it. The path is stored absolute, so
  // each later reopen lands on the same file whatever the current directory is by then.
  std::unique_ptr<HVNDBMDictionary> dictionary(
      new HVNDBMDictionary(QFileInfo(path).absoluteFilePath()));
  if (auto opened = dictionary->open(); !opened) {
    return std::unexpected(opened.error());
  }
  return dictionary;
}

HVNDBMDictionary::HVNDBMDictionary(QString path) : mDBPath(std::move(path)) {}

HVNDBMDictionary::~HVNDBMDictionary() = default;

std::expected<void, Error> HVNDBMDictionary::open() {
  // The old handle is closed first, and its close writes out pending data before the same file is
  // opened again. If the open then fails, mDb stays empty, and every later call reports that the
  // database is not open.
  mDb.reset();
  QByteArray native = QFile::encodeName(mDBPath);
  // errno is cleared so that a failure which sets no errno is not described with an earlier call's
  // error.
  errno = 0;
  DBM *db = dbm_open(native.data(), O_RDWR | O_CREAT, 0600);
  if (db == nullptr) {
    return failure(Error::Kind::OpenFailed,
                   FileUtilities::errnoText(
                       QStringLiteral("Cannot open the database %1").arg(mDBPath), errno));
  }
  mDb.reset(new Database{db});
  return {};
}

std::expected<QVariant, Error> HVNDBMDictionary::objectForKey(const QVariant &key) const {
  // The key is checked before the handle, so a bad key is reported as NotPropertyList even when
  // the database is closed.
  auto keyData = archive(key, "key");
  if (!keyData) {
    return std::unexpected(keyData.error());
  }
  if (!mDb) {
    return failure(Error::Kind::OpenFailed,
                   QStringLiteral("The database %1 is not open").arg(mDBPath));
  }
  const datum found = dbm_fetch(mDb->db, datumOf(*keyData));
  // A missing key is not an error: the caller gets an invalid QVariant.
  if (found.dptr == nullptr) {
    return QVariant();
  }
  // ndbm's returned buffer is only good until the next call on the handle, so it is copied into a
  // QByteArray before decoding.
  auto value = KeyedArchive::fromData(QByteArray(found.dptr, found.dsize));
  if (!value) {
    return failure(Error::Kind::Unreadable,
                   QStringLiteral("A value in %1 cannot be read: %2").arg(mDBPath, value.error()));
  }
  return *value;
}

std::expected<void, Error> HVNDBMDictionary::setObject(const QVariant &object,
                                                       const QVariant &key) {
  // Both archives are built before anything touches the database, so an unfit key or value leaves
  // the stored data as it was.
  auto keyData = archive(key, "key");
  if (!keyData) {
    return std::unexpected(keyData.error());
  }
  auto valueData = archive(object, "value");
  if (!valueData) {
    return std::unexpected(valueData.error());
  }
  if (!mDb) {
    return failure(Error::Kind::OpenFailed,
                   QStringLiteral("The database %1 is not open").arg(mDBPath));
  }
  // Cleared for the same reason as in open(). DBM_REPLACE overwrites an existing entry, where
  // DBM_INSERT would refuse it.
  errno = 0;
  if (dbm_store(mDb->db, datumOf(*keyData), datumOf(*valueData), DBM_REPLACE) != 0) {
    return failure(Error::Kind::StoreFailed,
                   FileUtilities::errnoText(
                       QStringLiteral("Cannot write to the database %1").arg(mDBPath), errno));
  }
  // Closing writes everything out; the reopened handle serves the next call.
  return open();
}

QStringList HVNDBMDictionary::dump() const {
  QStringList lines;
  // A closed database dumps as an empty list.
  if (!mDb) {
    return lines;
  }
  const auto describe = [](const QByteArray &bytes) {
    auto value = KeyedArchive::fromData(bytes);
    if (!value) {
      return QStringLiteral("<unreadable>");
    }
    QString text;
    QDebug(&text).noquote().nospace() << *value;
    return text;
  };
  // Walks the keys in ndbm's own order, which is not the order they were stored in. Each entry is
  // fetched by its key inside the loop.
  for (datum key = dbm_firstkey(mDb->db); key.dptr != nullptr; key = dbm_nextkey(mDb->db)) {
    const QByteArray keyBytes(key.dptr, key.dsize);
    const datum value = dbm_fetch(mDb->db, key);
    const QString line =
        QStringLiteral("%1 => %2")
            .arg(describe(keyBytes), value.dptr ? describe(QByteArray(value.dptr, value.dsize))
                                                : QStringLiteral("<none>"));
    qInfo("%s", qPrintable(line));
    lines << line;
  }
  return lines;
}

}  // namespace vesk
