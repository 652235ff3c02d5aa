#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <expected>

#include "platform/AtomicFile.h"

namespace vesk {

// A keyed-archive object reference ("CF$UID"). Appears in the QVariant tree only for archives.
struct PlistUid {
  quint64 value = 0;
  bool operator==(const PlistUid &) const = default;
};

enum class PlistFormat { Xml, Binary };

// Property lists as QVariant trees: QVariantMap (dictionary), QVariantList (array), QString,
// qint64/quint64/int (integer), double (real), bool, QDateTime (date, UTC), QByteArray (data) and
// PlistUid. Bad input gives an error, never a crash.
namespace PropertyList {

std::expected<QVariant, QString> fromData(const QByteArray &data);   // XML or binary, detected
std::expected<QByteArray, QString> toData(const QVariant &value, PlistFormat format);

// Files larger than this are refused before they are parsed: no settings, profile or button file
// comes near it, and a larger one could only make the parser use memory for nothing. The same
// bound holds for writing (checkWritable), so what is written is always read back.
inline constexpr qint64 kMaxFileBytes = 8 << 20;

// fromData() for the bytes of a file: a binary list whose shared values would expand past
// `maxBytes` is refused as well, since written back it could not be read.
std::expected<QVariant, QString> fromFileData(const QByteArray &data, qint64 maxBytes = kMaxFileBytes);
// Whether bytes about to be written to a file would be read back: at most kMaxFileBytes and
// accepted by the input check. writeFile() checks; other writers of list files call it first.
std::expected<void, QString> checkWritable(const QByteArray &data);

// Why a property-list file could not be read.
struct ReadError {
  enum class Kind {
    Unreadable,   // reading failed (permissions, an I/O error, not a regular file): the file may
                  // be fine, so it must be left as it is
    Malformed,    // it was read and is not a property list we accept (does not parse, too deep,
                  // too large): only such a file is kept aside as corrupt
  };
  Kind kind = Kind::Malformed;
  QString text;   // names the file
};

std::expected<QVariant, ReadError> read(const QString &path, qint64 maxBytes = kMaxFileBytes);
// read() with the error as text, for callers that treat every failure alike.
std::expected<QVariant, QString> readFile(const QString &path);

// libplist and keyed archives count dates in seconds from 2001-01-01 UTC; this is that moment in
// milliseconds since 1970.
inline constexpr qint64 kEpoch2001Ms = 978307200000LL;

// True for the integer and real types a plist number arrives as (bool is not counted).
bool isNumber(const QVariant &value);
// Atomic write (AtomicFile), mode 0600.
std::expected<void, QString> writeFile(const QString &path, const QVariant &value, PlistFormat format,
                                       AtomicFile::Flush flush = AtomicFile::Flush::BeforeReturn);

}  // namespace PropertyList
}  // namespace vesk

Q_DECLARE_METATYPE(vesk::PlistUid)
