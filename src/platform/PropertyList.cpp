/*
 * Converts between QVariant trees and libplist node trees in both directions, and reads and writes
 * property-list bytes and files. Parsing first runs the bytes through checkInput, then lets
 * libplist build nodes, which fromNode walks recursively. Writing goes the other way, through
 * toNode and libplist's XML or binary serializer. Each container level adds one to a depth that
 * both walks bound by kMaxDepth. Dates are the delicate case: fromDate rebuilds the stored value,
 * and fromNode accepts a date only if toDate could write it again, so a tree that was read can
 * always be saved.
 */
#include "platform/PropertyList.h"

#include "platform/AtomicFile.h"
#include "platform/GuardedFileRead.h"
#include "platform/PlistInputCheck.h"

#include <QDateTime>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace vesk::PropertyList {

namespace {

// libplist gives no error texts, only NULL nodes. Input nested deeper or expanding to more values
// than this is refused before libplist sees it (PlistInputCheck), so neither direction can run out
// of stack or memory.
constexpr int kMaxDepth = 512;
// Passed to PlistInputCheck as its node limit; only checkInput uses it.
constexpr quint64 kMaxNodes = 1'000'000;

// Owns a whole node tree. toDict and toArray call release() on a child to pass it to its
// container, after which the container's own deleter frees it with the rest of the tree.
struct PlistDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Frees the dictionary keys that plist_dict_next_item allocates for the caller.
struct CharDeleter {
  void operator()(char *text) const { std::free(text); }
};
using PlistChars = std::unique_ptr<char, CharDeleter>;

using ToResult = std::expected<PlistPtr, QString>;
using FromResult = std::expected<QVariant, QString>;

// Declared ahead because toDict and toArray recurse back into toNode; each call passes depth + 1
// for its children.
ToResult toNode(const QVariant &value, int depth);

// Keys come out in QVariantMap's sorted order. The first child that fails stops the walk, and the
// partly built dict is freed by its PlistPtr. Errors nest into a path, for example "a: [2]:
// invalid date".
ToResult toDict(const QVariantMap &map, int depth) {
  PlistPtr dict(plist_new_dict());
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    auto child = toNode(it.value(), depth + 1);
    if (!child) {
      return std::unexpected(QStringLiteral("%1: %2").arg(it.key(), child.error()));
    }
    plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), child->release());
  }
  return dict;
}

// Same scheme as toDict, with the index as the path part, for example "[3]: nested too deeply".
ToResult toArray(const QVariantList &list, int depth) {
  PlistPtr array(plist_new_array());
  for (qsizetype i = 0; i < list.size(); ++i) {
    auto child = toNode(list.at(i), depth + 1);
    if (!child) {
      return std::unexpected(QStringLiteral("[%1]: %2").arg(i).arg(child.error()));
    }
    plist_array_append_item(array.get(), child->release());
  }
  return array;
}

ToResult toDate(const QDateTime &date) {
  if (!date.isValid()) {
    return std::unexpected(QStringLiteral("invalid date"));
  }
  const qint64 ms = date.toMSecsSinceEpoch() - kEpoch2001Ms;
  // Whole seconds rounded down and a non-negative fraction: libplist adds the two as a double.
  const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  // For ms = -1500, seconds is -((1500 + 999) / 1000) = -2 and usec is (-1500 + 2000) * 1000 =
  // 500000, giving -2 + 0.5 = -1.5 s. For ms = 2500 they are 2 and 500000.
  const qint64 usec = (ms - seconds * 1000) * 1000;
  // plist_new_date takes 32-bit seconds. fromNode reuses this check to refuse dates that could not
  // be written back.
  if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max()) {
    return std::unexpected(QStringLiteral("date out of range: %1").arg(date.toString(Qt::ISODate)));
  }
  return PlistPtr(plist_new_date(static_cast<int32_t>(seconds), static_cast<int32_t>(usec)));
}

// The depth check comes before any allocation. PlistUid is tested before the switch because its
// runtime type id cannot be a case label.
ToResult toNode(const QVariant &value, int depth) {
  if (depth > kMaxDepth) {
    return std::unexpected(QStringLiteral("nested too deeply"));
  }
  const int type = value.typeId();
  if (type == qMetaTypeId<PlistUid>()) {
    return PlistPtr(plist_new_uid(value.value<PlistUid>().value));
  }
  switch (type) {
    case QMetaType::QVariantMap:
      return toDict(value.toMap(), depth);
    // A hash is copied into a map so that its keys are written in sorted order, like a map's.
    case QMetaType::QVariantHash: {
      const QVariantHash hash = value.toHash();
      QVariantMap map;
      for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
        map.insert(it.key(), it.value());
      }
      return toDict(map, depth);
    }
    // toList turns a QStringList into a list of QString variants, so each item becomes a string
    // node.
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
      return toArray(value.toList(), depth);
    case QMetaType::QString:
      return PlistPtr(plist_new_string(value.toString().toUtf8().constData()));
    case QMetaType::Bool:
      return PlistPtr(plist_new_bool(value.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
      // libplist keeps every integer as unsigned 64 bits; the bit pattern of a negative value
      // is written back as the negative number.
      return PlistPtr(plist_new_uint(static_cast<uint64_t>(value.toLongLong())));
    // Values above qint64's maximum are refused because fromNode reads every integer back as
    // qint64, where such a value would come back negative.
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
      const quint64 number = value.toULongLong();
      if (number > static_cast<quint64>(std::numeric_limits<qint64>::max())) {
        return std::unexpected(QStringLiteral("integer too large: %1").arg(number));
      }
      return PlistPtr(plist_new_uint(number));
    }
    case QMetaType::Double:
    case QMetaType::Float:
      return PlistPtr(plist_new_real(value.toDouble()));
    case QMetaType::QDateTime:
      return toDate(value.toDateTime());
    case QMetaType::QByteArray: {
      const QByteArray data = value.toByteArray();
      return PlistPtr(plist_new_data(data.constData(), static_cast<uint64_t>(data.size())));
    }
    default:
      break;
  }
  // An invalid QVariant matches no case above, so it gets its own message; any other unhandled
  // type is named.
  if (!value.isValid()) {
    return std::unexpected(QStringLiteral("no value (nil) cannot be stored"));
  }
  return std::unexpected(QStringLiteral("type %1 cannot be stored").arg(QLatin1String(value.typeName())));
}

// The stored seconds of a date, read from its binary form: a date marker followed by a big-endian
// double.
std::optional<double> storedDateSeconds(plist_t node) {
  // A copy of the node is serialised as a binary list on its own, so its object starts at offset
  // 8, right after the 8-byte header. Bytes 9 to 16 are assembled big-endian into bits and then
  // copied into a double. A missing or short result yields nullopt, and the caller keeps its own
  // estimate.
  const PlistPtr copy(plist_copy(node));
  char *raw = nullptr;
  uint32_t length = 0;
  plist_to_bin(copy.get(), &raw, &length);
  const std::unique_ptr<char, void (*)(char *)> bytes(raw, &plist_to_bin_free);
  if (!bytes || length < 17 || static_cast<unsigned char>(bytes.get()[8]) != 0x33) {
    return std::nullopt;
  }
  quint64 bits = 0;
  for (int i = 9; i < 17; ++i) {
    bits = (bits << 8) | static_cast<unsigned char>(bytes.get()[i]);
  }
  double seconds = 0;
  std::memcpy(&seconds, &bits, sizeof seconds);
  return seconds;
}

// For a stored -0.5, libplist gives seconds 0 and usec 500000, so total comes out as +0.5. The
// seconds == 0 && usec != 0 case then rereads -0.5 from the stored double.
QDateTime fromDate(plist_t node) {
  int32_t seconds = 0;
  int32_t usec = 0;
  plist_get_date_val(node, &seconds, &usec);
  // libplist splits the stored double into the truncated whole seconds and the size of the
  // fraction, so the sign of a date less than a second before 2001 is lost there, and so is the
  // value of a date beyond its 32-bit seconds (they saturate): the stored double says.
  double total = std::abs(static_cast<double>(seconds)) + std::abs(static_cast<double>(usec)) / 1e6;
  if (seconds < 0) {
    total = -total;
  }
  const bool saturated =
      seconds == std::numeric_limits<int32_t>::min() || seconds == std::numeric_limits<int32_t>::max();
  if (saturated || (seconds == 0 && usec != 0)) {
    total = storedDateSeconds(node).value_or(total);
  }
  // Non-finite values, or ones beyond 1e12 seconds, become an invalid QDateTime, which toDate
  // rejects in fromNode.
  if (!std::isfinite(total) || std::abs(total) > 1e12) {
    return {};   // invalid: refused by the caller
  }
  // Rounds to whole milliseconds, then shifts from the 2001 epoch to Qt's 1970 epoch.
  return QDateTime::fromMSecsSinceEpoch(std::llround(total * 1000.0) + kEpoch2001Ms, Qt::UTC);
}

// A null node, such as a child libplist could not supply, becomes an error rather than a
// dereference.
FromResult fromNode(plist_t node, int depth) {
  if (node == nullptr) {
    return std::unexpected(QStringLiteral("missing node"));
  }
  if (depth > kMaxDepth) {
    return std::unexpected(QStringLiteral("nested too deeply"));
  }
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t flag = 0;
      plist_get_bool_val(node, &flag);
      return QVariant(flag != 0);
    }
    case PLIST_UINT: {
      uint64_t number = 0;
      plist_get_uint_val(node, &number);
      // Converts the unsigned 64 bits back to signed, so the bit pattern of a negative integer
      // written by toNode reads back as that negative number.
      return QVariant(static_cast<qint64>(number));
    }
    case PLIST_REAL: {
      double number = 0;
      plist_get_real_val(node, &number);
      return QVariant(number);
    }
    case PLIST_STRING: {
      uint64_t length = 0;
      const char *text = plist_get_string_ptr(node, &length);
      // libplist writes a text as a C string, up to its first NUL: it is read as it would be
      // written back, or an item read and saved again would differ from what was read.
      length = text ? strnlen(text, length) : 0;
      return QVariant(QString::fromUtf8(text, static_cast<qsizetype>(length)));
    }
    case PLIST_DATA: {
      uint64_t length = 0;
      const char *bytes = plist_get_data_ptr(node, &length);
      return QVariant(QByteArray(bytes, static_cast<qsizetype>(length)));
    }
    case PLIST_DATE: {
      // A date is read only when it can be written again; one far outside what a file can hold
      // would otherwise make every later save of its file fail.
      const QDateTime date = fromDate(node);
      if (!toDate(date)) {
        return std::unexpected(QStringLiteral("date out of range"));
      }
      return QVariant(date);
    }
    case PLIST_UID: {
      uint64_t uid = 0;
      plist_get_uid_val(node, &uid);
      return QVariant::fromValue(PlistUid{uid});
    }
    case PLIST_ARRAY: {
      QVariantList list;
      const uint32_t count = plist_array_get_size(node);
      // count comes from libplist, and the input check has already bounded the node count, so
      // reserving it is bounded too.
      list.reserve(count);
      for (uint32_t i = 0; i < count; ++i) {
        auto child = fromNode(plist_array_get_item(node, i), depth + 1);
        if (!child) {
          return child;
        }
        list.append(std::move(*child));
      }
      return QVariant(list);
    }
    case PLIST_DICT: {
      QVariantMap map;
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      // Owns the iterator so that it is freed on every return, including the early error returns
      // inside the loop.
      const std::unique_ptr<void, decltype(&std::free)> iterOwner(iter, &std::free);
      for (;;) {
        char *rawKey = nullptr;
        plist_t child = nullptr;
        // Iteration ends when no child comes back. The key, if any, is still owned and freed by
        // PlistChars.
        plist_dict_next_item(node, iter, &rawKey, &child);
        const PlistChars key(rawKey);
        if (child == nullptr) {
          break;
        }
        auto value = fromNode(child, depth + 1);
        if (!value) {
          return value;
        }
        // If a key occurs twice, insert keeps the later value.
        map.insert(QString::fromUtf8(key.get()), std::move(*value));
      }
      return QVariant(map);
    }
    default:
      return std::unexpected(QStringLiteral("unknown node type"));
  }
}

// The check libplist needs before it sees the bytes.
std::expected<void, QString> checkInput(const QByteArray &data, quint64 maxExpandedBytes) {
  PlistInputCheck::Limits limits;
  limits.maxDepth = kMaxDepth;
  limits.maxNodes = kMaxNodes;
  limits.maxExpandedBytes = maxExpandedBytes;
  return data.startsWith("bplist00") ? PlistInputCheck::checkBinary(data, limits)
                                     : PlistInputCheck::checkXml(data, limits);
}

// Empty input is refused first. Sizes above uint32 are refused because libplist takes a 32-bit
// length. The input check must pass before libplist is called at all.
std::expected<QVariant, QString> parse(const QByteArray &data, quint64 maxExpandedBytes) {
  if (data.isEmpty()) {
    return std::unexpected(QStringLiteral("empty property list"));
  }
  if (data.size() > std::numeric_limits<uint32_t>::max()) {
    return std::unexpected(QStringLiteral("property list too large"));
  }
  const auto length = static_cast<uint32_t>(data.size());
  const bool binary = data.startsWith("bplist00");
  if (auto safe = checkInput(data, maxExpandedBytes); !safe) {
    return std::unexpected(safe.error());
  }
  plist_t raw = nullptr;
  // The format is picked by the same "bplist00" prefix test that checkInput uses, so the check and
  // the parser always agree on the format.
  if (binary) {
    plist_from_bin(data.constData(), length, &raw);
  } else {
    plist_from_xml(data.constData(), length, &raw);
  }
  const PlistPtr root(raw);
  // libplist reports failure only by leaving the root null, so only a generic message per format
  // is possible.
  if (!root) {
    return std::unexpected(binary ? QStringLiteral("unreadable binary property list")
                                  : QStringLiteral("unreadable XML property list"));
  }
  return fromNode(root.get(), 0);
}

}  // namespace

// Uses the expansion limit that PlistInputCheck::Limits has by default, not the file bound.
std::expected<QVariant, QString> fromData(const QByteArray &data) {
  return parse(data, PlistInputCheck::Limits{}.maxExpandedBytes);
}

// A negative maxBytes is clamped to 0, which allows no expansion at all.
std::expected<QVariant, QString> fromFileData(const QByteArray &data, qint64 maxBytes) {
  return parse(data, quint64(std::max<qint64>(maxBytes, 0)));
}

// The size test comes first, then the same check parse runs, with kMaxFileBytes as the expansion
// limit. Bytes that pass are therefore accepted by fromFileData with its default bound.
std::expected<void, QString> checkWritable(const QByteArray &data) {
  if (data.size() > kMaxFileBytes) {
    return std::unexpected(QStringLiteral("%1 bytes, more than a property list file may have (%2); not written")
                               .arg(data.size())
                               .arg(kMaxFileBytes));
  }
  if (auto readable = checkInput(data, quint64(kMaxFileBytes)); !readable) {
    return std::unexpected(QStringLiteral("%1; not written").arg(readable.error()));
  }
  return {};
}

// Fails only if toNode refuses a value or libplist produces no output. The matching free function
// is chosen per format, since the XML and binary buffers are freed by different calls.
std::expected<QByteArray, QString> toData(const QVariant &value, PlistFormat format) {
  auto root = toNode(value, 0);
  if (!root) {
    return std::unexpected(root.error());
  }
  char *raw = nullptr;
  uint32_t length = 0;
  if (format == PlistFormat::Xml) {
    plist_to_xml(root->get(), &raw, &length);
  } else {
    plist_to_bin(root->get(), &raw, &length);
  }
  const std::unique_ptr<char, void (*)(char *)> bytes(
      raw, format == PlistFormat::Xml ? &plist_to_xml_free : &plist_to_bin_free);
  if (!bytes) {
    return std::unexpected(QStringLiteral("property list could not be written"));
  }
  return QByteArray(bytes.get(), static_cast<qsizetype>(length));
}

// Only a file that is too large counts as Malformed among read failures; any other read failure is
// Unreadable. Every parse failure is Malformed, with the path added to its text.
std::expected<QVariant, ReadError> read(const QString &path, qint64 maxBytes) {
  auto data = GuardedFileRead::read(path, maxBytes);
  if (!data) {
    return std::unexpected(ReadError{data.error().kind == GuardedFileRead::Error::Kind::TooLarge
                                         ? ReadError::Kind::Malformed
                                         : ReadError::Kind::Unreadable,
                                     data.error().text});
  }
  auto value = fromFileData(*data, maxBytes);
  if (!value) {
    return std::unexpected(ReadError{ReadError::Kind::Malformed, QStringLiteral("%1: %2").arg(path, value.error())});
  }
  return *std::move(value);
}

// Uses read()'s default bound of kMaxFileBytes.
std::expected<QVariant, QString> readFile(const QString &path) {
  auto value = read(path);
  if (!value) {
    return std::unexpected(value.error().text);
  }
  return *std::move(value);
}

// Serialises first, then confirms the bytes would be read back, and writes only then. A failure at
// either step leaves the file at path untouched.
std::expected<void, QString> writeFile(const QString &path, const QVariant &value, PlistFormat format,
                                       AtomicFile::Flush flush) {
  auto data = toData(value, format);
  if (!data) {
    return std::unexpected(QStringLiteral("%1: %2").arg(path, data.error()));
  }
  if (auto readable = checkWritable(*data); !readable) {
    return std::unexpected(QStringLiteral("%1: %2").arg(path, readable.error()));
  }
  return AtomicFile::write(path, *data, 0600, flush);
}

// The char types and bool are not counted, even though toNode stores char types as integers.
bool isNumber(const QVariant &value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

}  // namespace vesk::PropertyList
