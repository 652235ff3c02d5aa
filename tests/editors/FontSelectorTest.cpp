// The font selector as placed and as shown: the panel keeps the size it is placed by, its controls
// inside it, and its menu offers the machine's installed font families.
#include "editors/text/FontSelector.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontDatabase>
#include <QPushButton>
#include <QSlider>

#include "support/Wait.h"
#include "widgets/ResizeableBorderlessWindow.h"

namespace vesk {
namespace {

TEST(FontSelectorTest, ShowsAtItsPlacedSizeWithEveryControlInside) {
  FontSelector &selector = FontSelector::sharedFontSelector();
  selector.window()->show();
  test::runEventsFor(100);
  const QRect inside = selector.window()->rect();
  EXPECT_EQ(inside.size(), QSize(FontSelector::kWidth, FontSelector::kHeight));
  for (QWidget *control : selector.window()->findChildren<QWidget *>()) {
    if (!control->isVisible() || control->parentWidget() != selector.window()) continue;
    EXPECT_TRUE(inside.contains(control->geometry()))
        << control->metaObject()->className() << " " << control->accessibleName().toStdString()
        << " at " << control->geometry().x() << "," << control->geometry().y() << " "
        << control->geometry().width() << "x" << control->geometry().height();
  }
  QDir().mkpath("screenshots");
  selector.window()->grab().save("screenshots/FontSelector.png");
  selector.orderOut();
}

TEST(FontSelectorTest, OffersTheInstalledFamiliesNotTheDesktopsAliases) {
  QStringList installed;
  for (const QString &family : QFontDatabase::families())
    if (!QFontDatabase::isPrivateFamily(family)) installed.append(family);
  ASSERT_FALSE(installed.isEmpty());
  const QStringList offered = FontSelector::sharedFontSelector().offeredFamilies();
  for (const QString &family : offered)
    EXPECT_TRUE(installed.contains(family)) << family.toStdString();
  for (const QString &family : installed)
    EXPECT_TRUE(offered.contains(family)) << family.toStdString();
  EXPECT_EQ(offered.size(), installed.size());
}

}  // namespace
}  // namespace vesk
