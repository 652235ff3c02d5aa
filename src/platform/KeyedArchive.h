#pragma once

#include "platform/PropertyList.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <expected>
#include <optional>

namespace vesk {

// One archived object of our own class: its class name, its class hierarchy (most derived first,
// as stored in the archive's class dictionary) and its encoded fields.
//
// Field values may be:
//   QString                       -> a string object, referenced by UID
//   integers, double, bool        -> stored inline (as NSKeyedArchiver stores numbers)
//   QByteArray                    -> a data object, referenced by UID
//   QDateTime                     -> an NSDate object ({NS.time}), referenced by UID
//   QVariantList                  -> an NSArray of any of these values (nested objects included)
//   QVariantMap                   -> an NSDictionary with string keys
//   ArchivedObject (QVariant)     -> a nested object, referenced by UID
//   invalid QVariant              -> nil ("$null", UID 0)
struct ArchivedObject {
  QString className;
  QStringList classes;   // empty: {className, "NSObject"}
  QVariantMap fields;

  bool operator==(const ArchivedObject &) const = default;
};

// NSKeyedArchiver-compatible archives ($archiver "NSKeyedArchiver", $version 100000, $top,
// $objects with "$null" at index 0, class dictionaries with $classname/$classes, CF$UID references).
//
// Writing "ButtonConfig.plist" (an array of buttons under the root key "ButtonConfiguration"):
//   QVariantList buttons;
//   buttons << QVariant::fromValue(ArchivedObject{"ButtonModel", {"ButtonModel", "NSObject"},
//                                                 {{"name", name}, {"iconPath", icon},
//                                                  {"profileGuid", guid}}});
//   auto data = KeyedArchive::toData(buttons, PlistFormat::Xml, "ButtonConfiguration");
//
// Reading it back:
//   auto root = KeyedArchive::fromData(bytes, "ButtonConfiguration");   // QVariantList of
//   for (const QVariant &v : root->toList())                              // ArchivedObject
//     if (auto obj = KeyedArchive::asObject(v)) ... obj->fields["name"].toString() ...
//
// Decoding maps the standard Foundation classes back to plain values: NSString/NSMutableString
// -> QString, NSArray/NSMutableArray/NSSet -> QVariantList, NSDictionary -> QVariantMap,
// NSData -> QByteArray, NSDate -> QDateTime, NSNumber inline -> its number, "$null" -> invalid
// QVariant. Every other class comes back as an ArchivedObject whose fields hold the resolved
// children (the "$class" entry removed). A reference that is out of range, points at itself
// (cycle) or nests too deeply gives an error. UIDs are accepted both as real plist UIDs (binary)
// and as {"CF$UID": n} dictionaries (XML read by libplist). Encoding a value of any other type
// (a QColor, say) gives an error naming the field.
namespace KeyedArchive {

// The archive as a property-list tree (a QVariantMap ready for PropertyList::toData).
std::expected<QVariant, QString> encode(const QVariant &root, const QString &rootKey = QStringLiteral("root"));
std::expected<QByteArray, QString> toData(const QVariant &root, PlistFormat format,
                                          const QString &rootKey = QStringLiteral("root"));

// The object stored under `rootKey` in $top, resolved.
std::expected<QVariant, QString> decode(const QVariant &archive, const QString &rootKey = QStringLiteral("root"));
std::expected<QVariant, QString> fromData(const QByteArray &data, const QString &rootKey = QStringLiteral("root"));

// The object held by `value`, if it holds one.
std::optional<ArchivedObject> asObject(const QVariant &value);

}  // namespace KeyedArchive
}  // namespace vesk

Q_DECLARE_METATYPE(vesk::ArchivedObject)
