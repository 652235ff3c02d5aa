/*
 * Converts between Qt variant trees and NSKeyedArchiver dictionaries ($archiver, $version, $top,
 * $objects). Encoder flattens values into the $objects list, with entry 0 holding "$null" as nil,
 * and links entries by PlistUid index; each class description is stored once and shared. Decoder
 * follows references from the $top root, caching each decoded entry and rejecting cycles and
 * nesting past kMaxDepth. Foundation strings, data, dates, collections and dictionaries become
 * plain Qt values, and any other class becomes an ArchivedObject. toData and fromData wrap this
 * around PropertyList serialization.
 */
#include "platform/KeyedArchive.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <cmath>

namespace vesk::KeyedArchive {

namespace {

// Limits the nesting of references both when encoding and when decoding; each level of collection
// or object adds one.
constexpr int kMaxDepth = 256;
using PropertyList::kEpoch2001Ms;

const QString kNull = QStringLiteral("$null");
const QString kClass = QStringLiteral("$class");
const QString kClassName = QStringLiteral("$classname");
const QString kClasses = QStringLiteral("$classes");
const QString kObjects = QStringLiteral("NS.objects");
const QString kKeys = QStringLiteral("NS.keys");

bool isObject(const QVariant &value) { return value.metaType() == QMetaType::fromType<ArchivedObject>(); }
bool isUid(const QVariant &value) { return value.metaType() == QMetaType::fromType<PlistUid>(); }

// Bools and numbers are written straight into an object's fields instead of as entries of their
// own.
bool isInlineScalar(const QVariant &value) {
  return value.typeId() == QMetaType::Bool || PropertyList::isNumber(value);
}

class Encoder {
 public:
  // Starts with "$null" so that index 0 is nil; an invalid QVariant is encoded as a reference to
  // it.
  QVariantList objects{kNull};

  // A field value: numbers inline, everything else stored in $objects and referenced.
  std::expected<QVariant, QString> field(const QVariant &value, int depth) {
    if (isInlineScalar(value)) {
      return value;
    }
    auto uid = reference(value, depth);
    if (!uid) {
      return std::unexpected(uid.error());
    }
    return QVariant::fromValue(*uid);
  }

  std::expected<PlistUid, QString> reference(const QVariant &value, int depth) {
    if (depth > kMaxDepth) {
      return std::unexpected(QStringLiteral("nested too deeply"));
    }
    // A null value appends nothing and refers to entry 0.
    if (!value.isValid()) {
      return PlistUid{0};
    }
    if (isObject(value)) {
      return object(value.value<ArchivedObject>(), depth);
    }
    switch (value.typeId()) {
      // Strings and byte arrays are stored as themselves, one new entry for each occurrence.
      case QMetaType::QString:
      case QMetaType::QByteArray:
        return append(value);
      case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid()) {
          return std::unexpected(QStringLiteral("invalid date"));
        }
        // For example, a date 1500 ms after kEpoch2001Ms stores NS.time 1.5; earlier dates give
        // negative seconds.
        const double seconds = static_cast<double>(date.toMSecsSinceEpoch() - kEpoch2001Ms) / 1000.0;
        return foundation({{QStringLiteral("NS.time"), seconds}}, QStringLiteral("NSDate"), {});
      }
      case QMetaType::QVariantList:
      case QMetaType::QStringList:
        return array(value.toList(), depth);
      case QMetaType::QVariantMap:
        return dictionary(value.toMap(), depth);
      default:
        break;
    }
    if (isInlineScalar(value)) {
      return append(value);   // a number inside a collection is an object of its own
    }
    return std::unexpected(QStringLiteral("type %1 cannot be archived").arg(QLatin1String(value.typeName())));
  }

 private:
  // Maps a class name to its class entry; the hierarchy given at the first use of a name serves
  // every later object of that name.
  QHash<QString, PlistUid> mClassUids;

  PlistUid append(const QVariant &value) {
    objects.append(value);
    return PlistUid{static_cast<quint64>(objects.size() - 1)};
  }

  PlistUid classUid(const QString &name, QStringList classes) {
    if (auto found = mClassUids.constFind(name); found != mClassUids.cend()) {
      return *found;
    }
    // Without an explicit hierarchy, a class is described as itself over NSObject, for example
    // ["NSArray", "NSObject"].
    if (classes.isEmpty()) {
      classes = {name, QStringLiteral("NSObject")};
    }
    QVariantList hierarchy;
    for (const QString &entry : classes) {
      hierarchy.append(entry);
    }
    const PlistUid uid = append(QVariantMap{{kClassName, name}, {kClasses, hierarchy}});
    mClassUids.insert(name, uid);
    return uid;
  }

  // Stores `fields` with their class; the entry is reserved first so that, as in NSKeyedArchiver,
  // an object's index comes before its children's.
  PlistUid foundation(QVariantMap fields, const QString &className, const QStringList &classes) {
    const PlistUid uid = append(QVariant());
    fields.insert(kClass, QVariant::fromValue(classUid(className, classes)));
    objects[static_cast<qsizetype>(uid.value)] = fields;
    return uid;
  }

  std::expected<PlistUid, QString> array(const QVariantList &list, int depth) {
    // The placeholder is reserved before the elements, so the array's index is below its
    // children's; for a fresh archive, ["a"] gives 1 the array, 2 "a", and 3 the NSArray class.
    const PlistUid uid = append(QVariant());
    QVariantList refs;
    for (qsizetype i = 0; i < list.size(); ++i) {
      auto ref = reference(list.at(i), depth + 1);
      if (!ref) {
        // On failure the placeholders stay in objects, but encode then discards the encoder and
        // returns only the error.
        return std::unexpected(QStringLiteral("[%1]: %2").arg(i).arg(ref.error()));
      }
      refs.append(QVariant::fromValue(*ref));
    }
    objects[static_cast<qsizetype>(uid.value)] =
        QVariantMap{{kObjects, refs}, {kClass, QVariant::fromValue(classUid(QStringLiteral("NSArray"), {}))}};
    return uid;
  }

  std::expected<PlistUid, QString> dictionary(const QVariantMap &map, int depth) {
    const PlistUid uid = append(QVariant());
    QVariantList keys;
    QVariantList values;
    // QVariantMap iterates in sorted key order, so keys and values are written sorted, pair by
    // pair.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
      auto value = reference(it.value(), depth + 1);
      if (!value) {
        return std::unexpected(QStringLiteral("%1: %2").arg(it.key(), value.error()));
      }
      // Each key string is appended after its value's entries.
      keys.append(QVariant::fromValue(append(it.key())));
      values.append(QVariant::fromValue(*value));
    }
    objects[static_cast<qsizetype>(uid.value)] =
        QVariantMap{{kKeys, keys},
                    {kObjects, values},
                    {kClass, QVariant::fromValue(classUid(QStringLiteral("NSDictionary"), {}))}};
    return uid;
  }

  std::expected<PlistUid, QString> object(const ArchivedObject &object, int depth) {
    if (object.className.isEmpty()) {
      return std::unexpected(QStringLiteral("object without a class name"));
    }
    const PlistUid uid = append(QVariant());
    QVariantMap encoded;
    for (auto it = object.fields.cbegin(); it != object.fields.cend(); ++it) {
      // Names starting with '$' are refused because "$class" is inserted into the same map and
      // skipped again when decoding.
      if (it.key().startsWith(QLatin1Char('$'))) {
        return std::unexpected(QStringLiteral("%1: reserved field name %2").arg(object.className, it.key()));
      }
      auto value = field(it.value(), depth + 1);
      if (!value) {
        return std::unexpected(QStringLiteral("%1.%2: %3").arg(object.className, it.key(), value.error()));
      }
      encoded.insert(it.key(), *value);
    }
    // The class entry is appended after the fields' entries.
    encoded.insert(kClass, QVariant::fromValue(classUid(object.className, object.classes)));
    objects[static_cast<qsizetype>(uid.value)] = encoded;
    return uid;
  }
};

// Accepts a PlistUid or a single-entry CF$UID dictionary; a negative or non-numeric index is not a
// reference.
std::optional<quint64> uidOf(const QVariant &value) {
  if (isUid(value)) {
    return value.value<PlistUid>().value;
  }
  // libplist reads the XML form of a UID as a one-entry dictionary.
  if (value.typeId() == QMetaType::QVariantMap) {
    const QVariantMap map = value.toMap();
    if (map.size() == 1 && map.contains(QStringLiteral("CF$UID"))) {
      bool ok = false;
      const qint64 uid = map.first().toLongLong(&ok);
      if (ok && uid >= 0) {
        return static_cast<quint64>(uid);
      }
    }
  }
  return std::nullopt;
}

class Decoder {
 public:
  explicit Decoder(QVariantList objects) : mObjects(std::move(objects)) {}

  // Reference 0 is nil before any range check; the range is checked before the depth, and the
  // depth before the cache.
  std::expected<QVariant, QString> resolve(quint64 uid, int depth) {
    if (uid == 0) {
      return QVariant();
    }
    if (uid >= static_cast<quint64>(mObjects.size())) {
      return std::unexpected(QStringLiteral("reference %1 out of range").arg(uid));
    }
    if (depth > kMaxDepth) {
      return std::unexpected(QStringLiteral("nested too deeply"));
    }
    if (auto done = mDecoded.constFind(uid); done != mDecoded.cend()) {
      return *done;
    }
    // Reaching an entry again while it is still being decoded means a cycle.
    if (mInProgress.contains(uid)) {
      return std::unexpected(QStringLiteral("reference %1 refers to itself").arg(uid));
    }
    mInProgress.insert(uid);
    auto decoded = decodeEntry(mObjects.at(static_cast<qsizetype>(uid)), depth);
    // The mark is removed before the error check, so a failed entry can still be reached again by
    // another path.
    mInProgress.remove(uid);
    if (!decoded) {
      return std::unexpected(QStringLiteral("object %1: %2").arg(uid).arg(decoded.error()));
    }
    // Only successful results are cached.
    mDecoded.insert(uid, *decoded);
    return decoded;
  }

 private:
  QVariantList mObjects;
  QHash<quint64, QVariant> mDecoded;   // shared children decode once, so reference fans stay linear
  QSet<quint64> mInProgress;

  // A field: a reference is resolved, an inline value is kept.
  std::expected<QVariant, QString> value(const QVariant &raw, int depth) {
    if (auto uid = uidOf(raw)) {
      return resolve(*uid, depth + 1);
    }
    return raw;
  }

  // Every member must be a reference; an inline value in the list is an error.
  std::expected<QVariantList, QString> references(const QVariant &raw, int depth) {
    if (raw.typeId() != QMetaType::QVariantList) {
      return std::unexpected(QStringLiteral("member list missing"));
    }
    QVariantList out;
    for (const QVariant &item : raw.toList()) {
      const auto uid = uidOf(item);
      if (!uid) {
        return std::unexpected(QStringLiteral("member is not a reference"));
      }
      auto resolved = resolve(*uid, depth + 1);
      if (!resolved) {
        return std::unexpected(resolved.error());
      }
      out.append(*resolved);
    }
    return out;
  }

  // Only reference 0 is the archive's nil (resolve() answers it); a "$null" string stored at any
  // other place is a text like every other.
  std::expected<QVariant, QString> decodeEntry(const QVariant &entry, int depth) {
    if (entry.typeId() != QMetaType::QVariantMap) {
      // Any dictionary entry is taken to be an object and must name a class.
      return entry;   // strings, numbers, data and dates are stored as themselves
    }
    const QVariantMap map = entry.toMap();
    const auto classRef = uidOf(map.value(kClass));
    // A class reference of 0 or past the end is refused; a class entry that is not a dictionary
    // reads as nameless and fails below.
    if (!classRef || *classRef == 0 || *classRef >= static_cast<quint64>(mObjects.size())) {
      return std::unexpected(QStringLiteral("object without a valid class"));
    }
    const QVariantMap classInfo = mObjects.at(static_cast<qsizetype>(*classRef)).toMap();
    const QString className = classInfo.value(kClassName).toString();
    if (className.isEmpty()) {
      return std::unexpected(QStringLiteral("class without a name"));
    }

    if (className == u"NSString" || className == u"NSMutableString") {
      return QVariant(map.value(QStringLiteral("NS.string")).toString());
    }
    if (className == u"NSData" || className == u"NSMutableData") {
      return QVariant(map.value(QStringLiteral("NS.data")).toByteArray());
    }
    if (className == u"NSDate") {
      const double seconds = map.value(QStringLiteral("NS.time")).toDouble();
      // Seconds are rounded to whole milliseconds and read as UTC; NS.time 1.5 gives kEpoch2001Ms
      // + 1500.
      return QVariant(QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0) + kEpoch2001Ms, Qt::UTC));
    }
    // Sets and ordered sets decode as plain lists in their stored order.
    if (className == u"NSArray" || className == u"NSMutableArray" || className == u"NSSet" ||
        className == u"NSMutableSet" || className == u"NSOrderedSet" || className == u"NSMutableOrderedSet") {
      auto list = references(map.value(kObjects), depth);
      if (!list) {
        return std::unexpected(list.error());
      }
      return QVariant(*list);
    }
    if (className == u"NSDictionary" || className == u"NSMutableDictionary") {
      auto keys = references(map.value(kKeys), depth);
      // Values are decoded only when the keys decoded; the empty placeholder is never used because
      // the check below returns first.
      auto values = keys ? references(map.value(kObjects), depth) : std::expected<QVariantList, QString>{};
      if (!keys || !values) {
        return std::unexpected(keys ? values.error() : keys.error());
      }
      if (keys->size() != values->size()) {
        return std::unexpected(QStringLiteral("dictionary keys and values differ in number"));
      }
      QVariantMap out;
      for (qsizetype i = 0; i < keys->size(); ++i) {
        // Every key must decode to a string; a repeated key keeps the last value.
        if (keys->at(i).typeId() != QMetaType::QString) {
          return std::unexpected(QStringLiteral("dictionary key is not a string"));
        }
        out.insert(keys->at(i).toString(), values->at(i));
      }
      return QVariant(out);
    }

    // Any other class becomes an ArchivedObject carrying its class hierarchy from $classes and all
    // fields except $class.
    ArchivedObject object;
    object.className = className;
    for (const QVariant &name : classInfo.value(kClasses).toList()) {
      object.classes.append(name.toString());
    }
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
      if (it.key() == kClass) {
        continue;
      }
      // Referenced fields are resolved, and inline scalars are kept as they are.
      auto resolved = value(it.value(), depth);
      if (!resolved) {
        return std::unexpected(QStringLiteral("%1.%2: %3").arg(className, it.key(), resolved.error()));
      }
      object.fields.insert(it.key(), *resolved);
    }
    return QVariant::fromValue(object);
  }
};

}  // namespace

std::expected<QVariant, QString> encode(const QVariant &root, const QString &rootKey) {
  Encoder encoder;
  auto top = encoder.reference(root, 0);
  if (!top) {
    return std::unexpected(top.error());
  }
  // The root reference sits in $top under rootKey, beside the flat $objects list the encoder
  // filled.
  return QVariant(QVariantMap{{QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
                              {QStringLiteral("$version"), 100000},
                              {QStringLiteral("$top"), QVariantMap{{rootKey, QVariant::fromValue(*top)}}},
                              {QStringLiteral("$objects"), encoder.objects}});
}

std::expected<QByteArray, QString> toData(const QVariant &root, PlistFormat format, const QString &rootKey) {
  auto archive = encode(root, rootKey);
  if (!archive) {
    return std::unexpected(archive.error());
  }
  return PropertyList::toData(*archive, format);
}

std::expected<QVariant, QString> decode(const QVariant &archive, const QString &rootKey) {
  if (archive.typeId() != QMetaType::QVariantMap) {
    return std::unexpected(QStringLiteral("not a keyed archive: the root is not a dictionary"));
  }
  const QVariantMap map = archive.toMap();
  // The checks run in order: root dictionary, archiver marker, $objects and $top shapes, root key,
  // then root reference.
  if (map.value(QStringLiteral("$archiver")).toString() != u"NSKeyedArchiver") {
    return std::unexpected(QStringLiteral("not a keyed archive: no NSKeyedArchiver marker"));
  }
  const QVariant objects = map.value(QStringLiteral("$objects"));
  const QVariant top = map.value(QStringLiteral("$top"));
  if (objects.typeId() != QMetaType::QVariantList || top.typeId() != QMetaType::QVariantMap) {
    return std::unexpected(QStringLiteral("keyed archive without $objects or $top"));
  }
  const QVariantMap topMap = top.toMap();
  if (!topMap.contains(rootKey)) {
    return std::unexpected(QStringLiteral("keyed archive has no root object \"%1\"").arg(rootKey));
  }
  const auto rootUid = uidOf(topMap.value(rootKey));
  if (!rootUid) {
    return std::unexpected(QStringLiteral("root object \"%1\" is not a reference").arg(rootKey));
  }
  // Each call uses a fresh Decoder, so cached entries do not carry over between archives; a root
  // reference of 0 decodes to an invalid QVariant.
  Decoder decoder(objects.toList());
  return decoder.resolve(*rootUid, 0);
}

std::expected<QVariant, QString> fromData(const QByteArray &data, const QString &rootKey) {
  auto archive = PropertyList::fromData(data);
  if (!archive) {
    return std::unexpected(archive.error());
  }
  return decode(*archive, rootKey);
}

std::optional<ArchivedObject> asObject(const QVariant &value) {
  if (!isObject(value)) {
    return std::nullopt;
  }
  return value.value<ArchivedObject>();
}

}  // namespace vesk::KeyedArchive
