#include "SampleProfile.h"
#include "sharing/NSStringComparison.h"
#include "sharing/ProfileViewControllerBase.h"
#include "support/Wait.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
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

// A pane with a view: the name field and a detail view of 60 points below it.
class DetailPane : public SamplePane {
 public:
  DetailPane() {
    auto *layout = new QVBoxLayout(mView.get());
    layout->addWidget(new QLineEdit);
    detail->setFixedHeight(60);
    layout->addWidget(detail);
  }
  QWidget *view() override { return mView.get(); }

  std::unique_ptr<QWidget> mView = std::make_unique<QWidget>();
  QWidget *detail = new QWidget(mView.get());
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
  pane.setButtonName("");
  EXPECT_TRUE(pane.verify().has_value());
  EXPECT_EQ(pane.buttonName(), "Sample");
  pane.setButtonName("Desk");
  const ButtonModel result = pane.resultButtonModel();
  EXPECT_EQ(result.name(), "Desk");
  EXPECT_EQ(result.iconPath(), "bSample");
  EXPECT_TRUE(result.profileGuid().isNull());
  EXPECT_TRUE(pane.isValidProfileView());
}

// However a name arrives (set by the pane, edited by the user, or loaded from a stored button
// named longer than the field holds), the pane keeps its first thirty characters, and what the
// field is shown is the name the button is saved with.
TEST(ProfileViewControllerBaseTest, NamesAreCutToThirtyCharactersAndShownAsKept) {
  SamplePane pane;
  QStringList shown;
  pane.showButtonNameIn([&shown](const QString &name) { shown << name; });
  pane.setButtonName(QString(31, 'y'));
  EXPECT_EQ(pane.buttonName(), QString(30, 'y'));
  pane.buttonNameEdited(QString(35, 'z'));
  EXPECT_EQ(pane.buttonName(), QString(30, 'z'));
  EXPECT_EQ(pane.buttonBeingEdited().name(), QString(30, 'z'));
  pane.updateViewWithProfile(nullptr, named(QString(40, 'x')));
  EXPECT_EQ(pane.resultButtonModel().name(), QString(30, 'x'));
  // The user's own edits are already in the field: only the pane's names are shown.
  EXPECT_EQ(shown, (QStringList{QString(30, 'y'), QString(30, 'x')}));
}

// The file pane hides its embed-code fields when the path goes to the clipboard: the pane and the
// editor window shrink by their height with the window's top edge in place, and grow back.
TEST(ProfileViewControllerBaseTest, ADetailViewShrinksAndGrowsTheWindowKeepingItsTop) {
  using Visibility = ProfileViewControllerBase::DetailVisibility;
  QWidget window;
  window.setWindowTitle("ButtonEditor");
  auto *layout = new QVBoxLayout(&window);
  DetailPane pane;
  layout->addWidget(pane.view());
  window.setGeometry(100, 120, 320, 240);
  window.show();
  ASSERT_TRUE(vesk::test::waitUntilExposed(window));
  const QRect start = window.geometry();
  const int paneHeight = pane.view()->height();
  auto settlesAt = [&](int height) {
    return vesk::test::waitUntil([&] { return window.geometry().height() == height; }, 5000) &&
           window.geometry().top() == start.top();
  };

  pane.resizeParentWindow(Visibility::Hidden, pane.detail);
  EXPECT_TRUE(pane.detail->isHidden());
  EXPECT_EQ(pane.view()->height(), paneHeight - 60);
  EXPECT_TRUE(settlesAt(start.height() - 60));

  // Already hidden: nothing shrinks a second time.
  pane.resizeParentWindow(Visibility::Hidden, pane.detail);
  vesk::test::pauseFor(2 * ProfileViewControllerBase::kResizeAnimationMs);  // a resize's whole run
  EXPECT_EQ(window.geometry().height(), start.height() - 60);

  pane.resizeParentWindow(Visibility::Shown, pane.detail);
  EXPECT_FALSE(pane.detail->isHidden());
  EXPECT_TRUE(settlesAt(start.height()));

  // Two changes in a row end where the last one says, not halfway.
  pane.resizeParentWindow(Visibility::Hidden, pane.detail);
  pane.resizeParentWindow(Visibility::Shown, pane.detail);
  vesk::test::pauseFor(2 * ProfileViewControllerBase::kResizeAnimationMs);  // both resizes' run
  EXPECT_EQ(window.geometry(), start);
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
