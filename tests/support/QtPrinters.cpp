/*
 * GoogleTest printers for Qt values. Strings and bytes share one C-style quoting routine. A
 * variant dispatches on its type to the matching printer, or to GoogleTest's universal printer for
 * lists. Geometry, dates, JSON and the other listed types print whatever QDebug writes for them.
 * Bytes are cut off at kBytesShown, and an image adds a checksum over the pixel bytes of its rows.
 */
#include "QtPrinters.h"

#include <QByteArray>
#include <QColor>
#include <QColorSpace>
#include <QDateTime>
#include <QDebug>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QKeySequence>
#include <QLine>
#include <QMargins>
#include <QMetaType>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <ostream>

#include "platform/PropertyList.h"

namespace {

// Longer byte strings are shown up to here, with their length: a failed comparison of a whole
// file would otherwise print megabytes.
constexpr qsizetype kBytesShown = 4096;

// `bytes` quoted as C writes them: quotes, backslashes and control characters escaped, and with
// `utf8` the bytes from 0x80 up passed on as they are (text), otherwise escaped too. An escaped
// line break keeps GoogleTest's line-by-line difference of two texts.
void printQuoted(const char *bytes, qsizetype size, bool utf8, std::ostream *out) {
  // Escapes use two uppercase hex digits, so byte 0x1b prints as \x1B.
  static const char kHex[] = "0123456789ABCDEF";
  *out << '"';
  for (qsizetype i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    // The common escapes continue the loop, so a quote, backslash or line break never reaches the
    // hex branch below.
    switch (byte) {
      case '"': *out << "\\\""; continue;
      case '\\': *out << "\\\\"; continue;
      case '\n': *out << "\\n"; continue;
      case '\r': *out << "\\r"; continue;
      case '\t': *out << "\\t"; continue;
      default: break;
    }
    // Control bytes and DEL are always hex-escaped, and bytes from 0x80 up only when utf8 is
    // false. For example, 0xC3 passes through raw in a QString, which printUtf16 sends with utf8
    // set, but prints as \xC3 in a QByteArray.
    if (byte < 0x20 || byte == 0x7f || (byte >= 0x80 && !utf8))
      *out << "\\x" << kHex[byte >> 4] << kHex[byte & 0xf];
    else
      *out << static_cast<char>(byte);
  }
  *out << '"';
}

void printUtf16(QStringView text, std::ostream *out) {
  const QByteArray utf8 = text.toUtf8();
  printQuoted(utf8.constData(), utf8.size(), true, out);
}

// What the toolkit's debug output says of `value`.
template <typename T>
void printDebugText(const T &value, std::ostream *out) {
  QString text;
  // The temporary QDebug writes into text when it is destroyed at the end of this statement.
  // nospace() keeps it from adding a trailing blank after the value.
  QDebug(&text).nospace() << value;
  *out << text.toStdString();
}

}  // namespace

void PrintTo(const QString &value, std::ostream *out) { printUtf16(value, out); }

void PrintTo(QStringView value, std::ostream *out) { printUtf16(value, out); }

void PrintTo(QLatin1String value, std::ostream *out) { printUtf16(QString(value), out); }

void PrintTo(QChar value, std::ostream *out) {
  const QByteArray utf8 = QString(value).toUtf8();
  *out << '\'';
  printQuoted(utf8.constData(), utf8.size(), true, out);
  // The UTF-16 code unit as at least four uppercase hex digits, so 'é' prints as U+00E9.
  const QString code = QString::number(value.unicode(), 16).toUpper().rightJustified(4, u'0');
  *out << "' (U+" << code.toStdString() << ')';
}

void PrintTo(const QByteArray &value, std::ostream *out) {
  // At most kBytesShown bytes are quoted: a 10000-byte array prints its first 4096 bytes, then
  // "... (10000 bytes)".
  printQuoted(value.constData(), std::min(value.size(), kBytesShown), false, out);
  if (value.size() > kBytesShown) *out << "... (" << value.size() << " bytes)";
}

void PrintTo(const QVariant &value, std::ostream *out) {
  if (!value.isValid()) {
    *out << "QVariant()";
    return;
  }
  switch (value.typeId()) {
    case QMetaType::QString:
      PrintTo(value.toString(), out);
      return;
    case QMetaType::QByteArray:
      PrintTo(value.toByteArray(), out);
      return;
    case QMetaType::QVariantMap:
      // Maps and hashes go to the template overloads in the header, which print keys as well as
      // values.
      PrintTo(value.toMap(), out);
      return;
    case QMetaType::QVariantHash:
      PrintTo(value.toHash(), out);
      return;
    // GoogleTest's container printer prints each element through these overloads, so a string in
    // the list is quoted and a bool is bare.
    case QMetaType::QVariantList:
      ::testing::internal::UniversalPrint(value.toList(), out);
      return;
    case QMetaType::QStringList:
      ::testing::internal::UniversalPrint(value.toStringList(), out);
      return;
    case QMetaType::Bool:
      *out << (value.toBool() ? "true" : "false");
      return;
    default:
      break;
  }
  // Values that PropertyList::isNumber accepts print as plain text such as 42, instead of QDebug's
  // QVariant(int, 42).
  if (vesk::PropertyList::isNumber(value))
    *out << value.toString().toStdString();
  else
    printDebugText(value, out);
}

void PrintTo(const QUrl &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QUuid &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QPoint &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QPointF &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QSize &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QSizeF &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QRect &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QRectF &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QLine &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QLineF &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QMargins &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QColor &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QColorSpace &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QFont &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QKeySequence &value, std::ostream *out) { printDebugText(value, out); }
// An invalid meta type has no name, so it prints as QMetaType(invalid).
void PrintTo(const QMetaType &value, std::ostream *out) {
  *out << "QMetaType(" << (value.isValid() ? value.name() : "invalid") << ")";
}
void PrintTo(const QDate &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QTime &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QDateTime &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QJsonValue &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QJsonObject &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QJsonArray &value, std::ostream *out) { printDebugText(value, out); }
void PrintTo(const QJsonDocument &value, std::ostream *out) { printDebugText(value, out); }

void PrintTo(const QImage &value, std::ostream *out) {
  if (value.isNull()) {
    *out << "QImage(null)";
    return;
  }
  // Row by row: the padding at the end of a row is no part of the picture.
  const qsizetype rowBytes = (qsizetype(value.width()) * value.depth() + 7) / 8;
  quint32 checksum = 0;
  for (int y = 0; y < value.height(); ++y) {
    const auto row = reinterpret_cast<const char *>(value.constScanLine(y));
    // Each row's 16-bit CRC is folded in with a factor of 31, so the same rows in another order
    // give another sum.
    checksum = checksum * 31 + qChecksum(QByteArrayView(row, rowBytes));
  }
  // The QDebug text gives the size and format, and the checksum follows in hex.
  printDebugText(value, out);
  *out << " with pixels 0x" << QString::number(checksum, 16).toStdString();
}
