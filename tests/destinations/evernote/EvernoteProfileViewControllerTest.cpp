/*
 * Drives the Evernote setup pane through its line edits, found by accessible name. The first test
 * fills the pane from a stored profile, follows typed edits into the edited button, and reads back
 * the result profile after verify(). The second test loads the pane with no profile, where
 * verify() refuses until a notebook is given.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include "destinations/evernote/EvernoteProfile.h"
#include "destinations/evernote/EvernoteProfileViewController.h"
#include "support/Screenshots.h"

namespace vesk {
namespace {

// Returns the first line edit with that accessible name, or nullptr when the view has none. The
// first test checks for nullptr before using the fields.
QLineEdit *field(QWidget *view, const char *accessibleName) {
  for (auto *edit : view->findChildren<QLineEdit *>())
    if (edit->accessibleName() == accessibleName) return edit;
  return nullptr;
}

TEST(EvernoteProfileViewControllerTest, FillsFromTheProfileAndGivesItBack) {
  EvernoteProfileViewController pane;
  QWidget *view = pane.view();
  ASSERT_TRUE(view);
  QLineEdit *name = field(view, "Button Name");
  QLineEdit *user = field(view, "User Name");
  QLineEdit *notebook = field(view, "Notebook");
  ASSERT_TRUE(name && user && notebook);

  ButtonModel button;
  button.setName("My notes");
  auto stored = std::make_shared<EvernoteProfile>(QVariantMap{
      {"userName", "ann"}, {"notebook", "Work"}, {"shouldStorePasswordInKeychain", true}});
  pane.updateViewWithProfile(stored, button);
  EXPECT_EQ(name->text(), "My notes");
  EXPECT_EQ(user->text(), "ann");
  EXPECT_EQ(notebook->text(), "Work");
  EXPECT_FALSE(view->findChild<QToolButton *>("ib_previewButton")->icon().isNull());

  // The edited button follows the name as it is typed; 30 characters at most.
  name->setFocus();
  name->selectAll();
  name->insert("Evernote work");
  EXPECT_EQ(pane.buttonBeingEdited().name(), "Evernote work");
  name->insert(QString(40, 'x'));
  EXPECT_LE(name->text().size(), 30);

  ASSERT_TRUE(pane.verify());
  const auto result = std::dynamic_pointer_cast<EvernoteProfile>(pane.resultProfile());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->userName(), "ann");
  EXPECT_EQ(result->notebook(), "Work");
  // The stored profile had the keychain flag set to true, but the pane's result profile comes back
  // with it false.
  EXPECT_FALSE(result->shouldStorePasswordInKeychain());  // a share sets it
  EXPECT_EQ(pane.resultButtonModel().iconPath(), "bEvernote");

  // The view gets a fixed width and its hinted height before the screenshot is saved.
  view->resize(420, view->sizeHint().height());
  EXPECT_TRUE(test::saveScreenshot(*view, "evernote-pane"));
}

TEST(EvernoteProfileViewControllerTest, ANewButtonIsNamedEvernoteAndNeedsANotebook) {
  EvernoteProfileViewController pane;
  pane.updateViewWithProfile(nullptr, ButtonModel());
  EXPECT_EQ(field(pane.view(), "Button Name")->text(), "Evernote");
  // After the name is cleared, verify reports only the missing notebook, and the field shows
  // "Evernote" again. So an empty button name falls back to the default instead of counting as an
  // error.
  field(pane.view(), "Button Name")->clear();
  const auto refused = pane.verify();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), QStringList{"Notebook name is required"});
  EXPECT_EQ(field(pane.view(), "Button Name")->text(), "Evernote");
  field(pane.view(), "Notebook")->setText("Work");
  EXPECT_TRUE(pane.verify());
}

}  // namespace
}  // namespace vesk
