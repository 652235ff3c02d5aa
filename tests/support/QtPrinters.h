#pragma once

// How a failed comparison shows the Qt values the tests compare: as text a person reads
// ("Harbour at noon", { "errorTitle": "Error" }, QRect(0,0 10x10)) rather than the bytes of the
// object. Every source of the test programs gets this header first (a compile option of
// vesk_testsupport), so each type prints one way in every one of them. GoogleTest finds these by
// the argument's namespace, which for Qt's types is the global one.
//
// Lists need nothing of their own: GoogleTest prints a container's elements with these
// (QStringList as { "a", "b" }). Maps and hashes are printed here with their keys, which its
// container printing would leave out.

#include <gtest/gtest-printers.h>

#include <QtCore/qcontainerfwd.h>
#include <QtCore/qstringfwd.h>
#include <iosfwd>

class QColor;
class QColorSpace;
class QDate;
class QDateTime;
class QFont;
class QImage;
class QJsonArray;
class QJsonDocument;
class QJsonObject;
class QJsonValue;
class QKeySequence;
class QLine;
class QLineF;
class QMargins;
class QMetaType;
class QPoint;
class QPointF;
class QRect;
class QRectF;
class QSize;
class QSizeF;
class QString;
class QTime;
class QUrl;
class QUuid;
class QVariant;

void PrintTo(const QString &value, std::ostream *out);
void PrintTo(QStringView value, std::ostream *out);
void PrintTo(QLatin1String value, std::ostream *out);
void PrintTo(QChar value, std::ostream *out);
// Bytes as a quoted string, escaped; a long one shortened, its length told.
void PrintTo(const QByteArray &value, std::ostream *out);
// Strings quoted, numbers and booleans bare, maps and lists with their contents; any other value
// as the toolkit's debug output names it, its type and value.
void PrintTo(const QVariant &value, std::ostream *out);
void PrintTo(const QUrl &value, std::ostream *out);
void PrintTo(const QUuid &value, std::ostream *out);
void PrintTo(const QPoint &value, std::ostream *out);
void PrintTo(const QPointF &value, std::ostream *out);
void PrintTo(const QSize &value, std::ostream *out);
void PrintTo(const QSizeF &value, std::ostream *out);
void PrintTo(const QRect &value, std::ostream *out);
void PrintTo(const QRectF &value, std::ostream *out);
void PrintTo(const QLine &value, std::ostream *out);
void PrintTo(const QLineF &value, std::ostream *out);
void PrintTo(const QMargins &value, std::ostream *out);
void PrintTo(const QColor &value, std::ostream *out);
void PrintTo(const QColorSpace &value, std::ostream *out);
void PrintTo(const QFont &value, std::ostream *out);
void PrintTo(const QKeySequence &value, std::ostream *out);
// Its size and format, and a checksum of its pixels, so two pictures that differ in them alone
// print differently.
void PrintTo(const QImage &value, std::ostream *out);
void PrintTo(const QMetaType &value, std::ostream *out);
void PrintTo(const QDate &value, std::ostream *out);
void PrintTo(const QTime &value, std::ostream *out);
void PrintTo(const QDateTime &value, std::ostream *out);
void PrintTo(const QJsonValue &value, std::ostream *out);
void PrintTo(const QJsonObject &value, std::ostream *out);
void PrintTo(const QJsonArray &value, std::ostream *out);
void PrintTo(const QJsonDocument &value, std::ostream *out);

namespace vesk::test::printers {

// { key: value, ... } in the container's order.
template <typename Map>
void printKeyedValues(const Map &map, std::ostream *out) {
  *out << "{";
  const char *separator = " ";
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    *out << separator;
    ::testing::internal::UniversalPrint(it.key(), out);
    *out << ": ";
    ::testing::internal::UniversalPrint(it.value(), out);
    separator = ", ";
  }
  *out << (map.isEmpty() ? "}" : " }");
}

}  // namespace vesk::test::printers

template <typename Key, typename Value>
void PrintTo(const QMap<Key, Value> &value, std::ostream *out) {
  vesk::test::printers::printKeyedValues(value, out);
}
template <typename Key, typename Value>
void PrintTo(const QMultiMap<Key, Value> &value, std::ostream *out) {
  vesk::test::printers::printKeyedValues(value, out);
}
template <typename Key, typename Value>
void PrintTo(const QHash<Key, Value> &value, std::ostream *out) {
  vesk::test::printers::printKeyedValues(value, out);
}
