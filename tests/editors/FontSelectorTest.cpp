// The font selector as placed and as shown: the panel keeps the size it is placed by, its controls
// inside it, and its menu offers the machine's installed font families.
#include "editors/text/FontSelector.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPushButton>
#include <QSlider>

#include "support/Wait.h"
#include "widgets/ResizeableBorderlessWindow.h"

namespace vesk {
namespace {

TEST(FontSelectorTest, ShowsAtItsPlacedSizeWithEveryControlInside) {
  FontSelector &selector = FontSelector::sharedFontSelector();
  selector.window()->show();
  ASSERT_TRUE(test::waitUntilExposed(*selector.window()));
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

// Each installed family once by its own name, without the foundry the toolkit tags it with, and
// none of the desktop's generic names; a new text starts in the desktop's sans-serif.
TEST(FontSelectorTest, OffersEachFamilyOnceWithoutFoundriesOrAliasesAndStartsSansSerif) {
  const QStringList offered = FontSelector::sharedFontSelector().offeredFamilies();
  ASSERT_FALSE(offered.isEmpty());
  for (const QString &family : offered) {
    SCOPED_TRACE(family.toStdString());
    EXPECT_FALSE(family.contains(u'['));
    EXPECT_EQ(offered.count(family), 1);
    EXPECT_FALSE(QStringList({"Sans Serif", "Serif", "Monospace"}).contains(family));
  }
  // Every real family the toolkit lists is offered.
  for (const QString &listed : QFontDatabase::families()) {
    if (QFontDatabase::isPrivateFamily(listed)) continue;
    const QString plain = FontSelector::plainFamilyName(listed);
    // An alias draws with another family.
    const bool alias = !QFontInfo(QFont(plain)).family().startsWith(plain, Qt::CaseInsensitive);
    if (!alias) {
      EXPECT_TRUE(offered.contains(plain)) << listed.toStdString();
    }
  }
  const QString sans = FontSelector::desktopSansSerifFamily();
  EXPECT_TRUE(offered.contains(sans)) << sans.toStdString();
  EXPECT_EQ(FontSelector::sharedFontSelector().currentFont().family(), sans);

  // The open menu, for a person to look at.
  FontSelector &selector = FontSelector::sharedFontSelector();
  selector.window()->show();
  auto *menu = selector.window()->findChild<QComboBox *>();
  ASSERT_TRUE(menu);
  menu->showPopup();
  ASSERT_TRUE(test::waitUntilExposed(*menu->view()->window()));
  QDir().mkpath("screenshots");
  menu->view()->window()->grab().save("screenshots/FontSelector-menu.png");
  menu->hidePopup();
  selector.orderOut();
}

TEST(FontSelectorTest, PlainFamilyNamesLoseOnlyTheFoundryTag) {
  for (const auto &[tagged, plain] : {std::pair{"C059 [UKWN]", "C059"},
                                      std::pair{"Nimbus Sans [URW ]", "Nimbus Sans"},
                                      std::pair{"DejaVu Sans", "DejaVu Sans"},
                                      std::pair{"Font [Beta] Two", "Font [Beta] Two"}})
    EXPECT_EQ(FontSelector::plainFamilyName(tagged), plain);
}

}  // namespace
}  // namespace vesk
