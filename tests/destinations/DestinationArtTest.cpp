#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "destinations/BuiltinDestinations.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ShareHandlerRegistry.h"
#include "widgets/NamedImage.h"
#include "support/TableRows.h"

namespace vesk {
namespace {

// The art of every destination, by the names the profile classes give (and those the destinations
// still to come will give, see docs/adding-a-destination.md): the button editor's icon
// ("...ShareHandlerIcon", 32 points) and the share button's image ("b...", 30 x 18 points).
QStringList destinationArt() {
  static const QRegularExpression artName("^(\\w+ShareHandler(Icon)?|b[A-Z]\\w*)\\.svg$");
  QStringList names;
  for (const QString &file : QDir(":/images").entryList({"*.svg"}))
    if (artName.match(file).hasMatch()) names << file.chopped(4);
  return names;
}

bool hasInk(const QImage &image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) return true;
  return false;
}

class DestinationArtTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(registerBuiltinDestinations(loader, handlers)); }
  ProfileLoader loader;
  ShareHandlerRegistry handlers;
};

TEST_F(DestinationArtTest, EveryRegisteredDestinationHasItsIconAndButtonImage) {
  test::forEachRow(loader.registeredKeys(), [&](const QString &key) {
    const ProfileClass profileClass = *loader.profileClass(key);
    const QImage icon = NamedImage::load(profileClass.defaultIconPath);
    ASSERT_FALSE(icon.isNull()) << qPrintable(profileClass.defaultIconPath);
    EXPECT_EQ(icon.size(), QSize(32, 32));
    const QImage button = NamedImage::load(profileClass.defaultButtonIconPath, 2.0);
    ASSERT_FALSE(button.isNull()) << qPrintable(profileClass.defaultButtonIconPath);
    EXPECT_EQ(button.size(), QSize(60, 36));
  });
}

// Ten destinations, two pictures each: a rounded tile (clear corners, coloured edge) with a white
// sign in the middle. The sheet of them all is written for a person to look at.
TEST_F(DestinationArtTest, EveryPictureIsATileWithASign) {
  const QStringList names = destinationArt();
  EXPECT_EQ(names.size(), 20) << qPrintable(names.join(", "));
  QImage sheet(QSize(10 * 40, qMax<int>(1, (int(names.size()) + 9) / 10) * 40) * 2,
               QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  for (qsizetype i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(qPrintable(names[i]));
    const QImage image = NamedImage::load(names[i], 2.0);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);   // a rounded corner
    const QRgb edge = image.pixel(image.width() / 2, 4);
    EXPECT_EQ(qAlpha(edge), 255);
    EXPECT_LT(qMin(qRed(edge), qMin(qGreen(edge), qBlue(edge))), 200);   // coloured, not white
    EXPECT_TRUE(hasInk(image));
    bool whiteSign = false;
    for (int y = image.height() / 4; y < image.height() * 3 / 4 && !whiteSign; ++y)
      for (int x = image.width() / 4; x < image.width() * 3 / 4 && !whiteSign; ++x)
        whiteSign = qRed(image.pixel(x, y)) > 240 && qGreen(image.pixel(x, y)) > 240 &&
                    qBlue(image.pixel(x, y)) > 240;
    EXPECT_TRUE(whiteSign);
    painter.drawImage(QPointF((i % 10) * 80 + 4, (i / 10) * 80 + 4), image);
  }
  painter.end();
  const QString folder = qEnvironmentVariableIsSet("VESK_ART_DIR") ? qEnvironmentVariable("VESK_ART_DIR")
                                                                   : QDir::tempPath();
  EXPECT_TRUE(sheet.save(QDir(folder).filePath("destination-art.png")));
}

}  // namespace
}  // namespace vesk
