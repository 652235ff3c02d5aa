#include "SampleProfile.h"
#include "sharing/NSStringComparison.h"
#include "sharing/ProfileViewControllerBase.h"

#include <QValidator>
#include <gtest/gtest.h>
#include <memory>

namespace vesk {
namespace {

class SamplePane : public ProfileViewControllerBase {
 public:
  const ProfileClass &profileClass() const override { return test::SampleProfile::staticProfileClass(); }
  QWidget *view() override { return nullptr; }
  void updateViewWithProfile(const Profile::Ptr &, const ButtonModel &button) override {
    setButtonBeingEdited(button);
    reloadButtonModelInfo();
  }
  Profile::Ptr resultProfile() override { return test::SampleProfile::defaultProfile(); }
};

ButtonModel named(const QString &name) {
  ButtonModel button("G");
  button.setName(name);
  return button;
}

TEST(ProfileViewControllerBaseTest, NameFieldFollowsTheEditedButton) {
  const struct {
    const char *buttonName;
    const char *field;
  } cases[] = {{"My folder", "My folder"}, {"", "Sample"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.buttonName);
    SamplePane pane;
    pane.updateViewWithProfile(nullptr, named(c.buttonName));
    EXPECT_EQ(pane.buttonName(), c.field);
  }
}

TEST(ProfileViewControllerBaseTest, VerifyFillsAnEmptyNameAndResultUsesTheDestinationImage) {
  SamplePane pane;
  ASSERT_TRUE(pane.setButtonName(""));
  EXPECT_EQ(pane.verify(), std::nullopt);
  EXPECT_EQ(pane.buttonName(), "Sample");
  ASSERT_TRUE(pane.setButtonName("Desk"));
  const ButtonModel result = pane.resultButtonModel();
  EXPECT_EQ(result.name(), "Desk");
  EXPECT_EQ(result.iconPath(), "bSample");
  EXPECT_TRUE(result.profileGuid().isNull());
  EXPECT_TRUE(pane.isValidProfileView());
}

TEST(ProfileViewControllerBaseTest, NamesAreLimitedToThirtyCharacters) {
  SamplePane pane;
  EXPECT_TRUE(pane.setButtonName(QString(30, 'x')));
  EXPECT_FALSE(pane.setButtonName(QString(31, 'y')));
  EXPECT_EQ(pane.buttonName(), QString(30, 'x'));

  std::unique_ptr<QValidator> formatter(ProfileViewControllerBase::makeButtonNameFormatter(nullptr));
  QString fits(30, 'a'), tooLong(31, 'a');
  int pos = 0;
  EXPECT_NE(formatter->validate(fits, pos), QValidator::Invalid);
  EXPECT_EQ(formatter->validate(tooLong, pos), QValidator::Invalid);
}

TEST(NSStringComparisonTest, MissingStringsEqualOnlyEachOther) {
  const struct {
    QString a, b;
    bool equal;
  } cases[] = {
      {QString(), QString(), true},  {QString(), QString(""), false}, {QString(""), QString(), false},
      {QString("x"), QString(), false}, {QString(""), QString(""), true}, {QString("x"), QString("x"), true},
      {QString("x"), QString("X"), false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(NSStringComparison::stringIsEqualToString(c.a, c.b), c.equal)
        << c.a.isNull() << "'" << c.a.toStdString() << "' vs " << c.b.isNull() << "'"
        << c.b.toStdString() << "'";
  }
}

}  // namespace
}  // namespace vesk
