// A failed comparison of Qt's values shows them as text (tests/support/QtPrinters.h, which every
// test program's sources get), not as the bytes of the objects.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

namespace vesk {
namespace {

using ::testing::PrintToString;

TEST(QtPrinters, QtValuesPrintAsText) {
  const struct {
    const char *name;
    std::string printed;
    std::string expected;
  } rows[] = {
      {"text", PrintToString(QString::fromUtf8("Grüße \"aus\"\n")), "\"Grüße \\\"aus\\\"\\n\""},
      {"texts", PrintToString(QStringList{"Flickr", "Evernote"}), "{ \"Flickr\", \"Evernote\" }"},
      {"bytes", PrintToString(QByteArray("a\0\xff", 3)), "\"a\\x00\\xFF\""},
      {"map", PrintToString(QVariantMap{{"errorTitle", "Error"}, {"code", 5}, {"sent", true}}),
       "{ \"code\": 5, \"errorTitle\": \"Error\", \"sent\": true }"},
      {"a map in a value", PrintToString(QVariant(QVariantMap{{"ids", QVariantList{1, "2"}}})),
       "{ \"ids\": { 1, \"2\" } }"},
      {"no value", PrintToString(QVariant()), "QVariant()"},
      {"rectangle", PrintToString(QRect(1, 2, 30, 40)), "QRect(1,2 30x40)"},
      {"size", PrintToString(QSizeF(1.5, 2)), "QSizeF(1.5, 2)"},
      {"address", PrintToString(QUrl("https://hostora.test/m/1")),
       "QUrl(\"https://hostora.test/m/1\")"},
      {"colour", PrintToString(QColor(255, 0, 0)), "QColor(ARGB 1, 1, 0, 0)"},
  };
  for (const auto &row : rows) EXPECT_EQ(row.printed, row.expected) << row.name;
}

// Many bytes are shortened, their number told; pictures of one size that differ in their pixels
// print differently.
TEST(QtPrinters, LargeValuesPrintShortAndTellTheirDifferences) {
  const std::string file = PrintToString(QByteArray(100'000, 'x'));
  EXPECT_LT(file.size(), 5000u);
  EXPECT_NE(file.find("(100000 bytes)"), std::string::npos) << file.substr(file.size() - 40);

  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  QImage blue(8, 8, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  EXPECT_NE(PrintToString(red), PrintToString(blue));
  EXPECT_EQ(PrintToString(red), PrintToString(red.copy()));
}

}  // namespace
}  // namespace vesk
