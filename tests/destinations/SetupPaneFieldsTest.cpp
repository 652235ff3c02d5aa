// Every destination's setup pane as a screen reader uses it: the button's name set through the
// field's accessible text (as AT-SPI's EditableText sets it) names the button and the edited
// button, a name longer than the field holds is cut to what the field shows and saved so, showing
// the stored name is no edit of the user's, and every value the pane shows can be read.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QVBoxLayout>

#include "destinations/BuiltinDestinations.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileViewControllerBase.h"
#include "sharing/ShareHandlerRegistry.h"
#include "support/LabelValues.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "widgets/WidgetAccessibility.h"

namespace vesk {
namespace {

TEST(SetupPaneFields, TheButtonNameSetThroughItsAccessibleTextNamesTheButtonAndLoadsAreNoEdits) {
  WidgetAccessibility::install();
  test::TempHome home;
  ProfileLoader loader;
  ShareHandlerRegistry handlers;
  ASSERT_TRUE(registerBuiltinDestinations(loader, handlers));
  int panes = 0;
  test::forEachRow(loader.registeredKeys(), [&](const QString &key) {
    const auto profileClass = loader.profileClass(key);
    if (!profileClass || !profileClass->makeSetupPane) return;
    SCOPED_TRACE(key.toStdString());
    ++panes;
    const auto pane = profileClass->makeSetupPane();
    ASSERT_TRUE(pane);
    // A button without a name of its own shows its destination's ("Share via Hostora", "Save").
    ButtonModel unnamed(QStringLiteral("GUID"));
    pane->updateViewWithProfile(profileClass->makeDefault(), unnamed);
    QLineEdit *field = nullptr;
    for (QLineEdit *candidate : pane->view()->findChildren<QLineEdit *>()) {
      if (candidate->accessibleName() == QLatin1String("Button Name")) field = candidate;
    }
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->text().contains(profileClass->profileName)) << field->text().toStdString();
    if (auto *base = dynamic_cast<ProfileViewControllerBase *>(pane.get())) {
      EXPECT_EQ(base->buttonBeingEdited().name(), QString()) << "showing the name was taken for an edit";
    }

    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->editableTextInterface(), nullptr);
    face->editableTextInterface()->replaceText(0, int(field->text().size()), QStringLiteral("Read Aloud"));
    EXPECT_EQ(pane->resultButtonModel().name(), "Read Aloud");
    // The edited button takes the name too: the editor carries it to another destination's pane.
    if (auto *base = dynamic_cast<ProfileViewControllerBase *>(pane.get())) {
      EXPECT_EQ(base->buttonBeingEdited().name(), "Read Aloud");
    }
    // Too long a name is cut in the field, and the button is saved with what the field shows.
    const QString tooLong = QStringLiteral("A name far longer than thirty characters");
    face->editableTextInterface()->replaceText(0, int(field->text().size()), tooLong);
    EXPECT_EQ(field->text(), tooLong.left(30));
    EXPECT_EQ(pane->resultButtonModel().name(), field->text());
    // And so is a stored name longer than the field holds.
    ButtonModel stored(QStringLiteral("GUID"));
    stored.setName(tooLong);
    pane->updateViewWithProfile(profileClass->makeDefault(), stored);
    EXPECT_EQ(field->text(), tooLong.left(30));
    EXPECT_EQ(pane->resultButtonModel().name(), field->text());

    // What the pane shows, a screen reader reads.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->addWidget(pane->view());
    window.show();
    EXPECT_EQ(test::labelsHidingTheirText(), QStringList());
    pane->view()->setParent(nullptr);
  });
  EXPECT_GE(panes, 8);
}

}  // namespace
}  // namespace vesk
