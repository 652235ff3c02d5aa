// The sharing setup window and its button editor without a display: the bar's geometry and drag
// slots, the notifications and the indexes they carry, the "Saved" flag's sequence, the delete
// question, the ninth button, and the editor's type row and Save with a pane of a test
// destination.
#include "sharing/SampleProfile.h"
#include "core/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "sharingsetup/BevellessButtonCell.h"
#include "sharingsetup/ButtonBarGeometry.h"
#include "sharingsetup/ButtonBarSetupController.h"
#include "sharing/ButtonConfigManager.h"
#include "sharingsetup/ButtonEditorController.h"
#include "sharingsetup/DraggableStretchedView.h"
#include "sharingsetup/DraggableVeskButton.h"
#include "sharingsetup/NewButton.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ProfileViewControllerBase.h"
#include "sharingsetup/SavedFlag.h"
#include "sharingsetup/SharingSetup.h"
#include "support/ModalDialogs.h"
#include "support/Screenshots.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/LabelValues.h"
#include "support/TableRows.h"
#include "widgets/WidgetAccessibility.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace vesk {
namespace {

using test::runEventsFor;
using test::waitUntil;

// A destination's pane as the destinations build theirs: a name field bound to the base.
class NamePane : public ProfileViewControllerBase {
 public:
  // The view is a length-limited line edit. User edits reach the base through buttonNameEdited,
  // and the base pushes names back through the showButtonNameIn callback.
  explicit NamePane(const ProfileClass &profileClass) : mClass(profileClass) {
    auto *layout = new QVBoxLayout(mView.get());
    field->setAccessibleName(QStringLiteral("Button Name"));
    // With this limit, a typed 31st character is dropped (see the 30-character check in
    // NewButtonSavedFromAPaneIsRegisteredAndAdded).
    field->setMaxLength(kButtonNameMaxLength);
    layout->addWidget(field);
    QObject::connect(field, &QLineEdit::textEdited,
                     [this](const QString &text) { buttonNameEdited(text); });
    showButtonNameIn([this](const QString &name) { field->setText(name); });
  }
  const ProfileClass &profileClass() const override { return mClass; }
  QWidget *view() override { return mView.get(); }
  // The pane edits a copy of the given profile, or a new default one when there is none, as for a
  // new button. Changes therefore stay out of the caller's profile until resultProfile hands out a
  // further copy.
  void updateViewWithProfile(const Profile::Ptr &profile, const ButtonModel &button) override {
    mProfile = profile ? profile->copy() : mClass.makeDefault();
    setButtonBeingEdited(button);
    reloadButtonModelInfo();
  }
  Profile::Ptr resultProfile() override { return mProfile->copy(); }

  // A reference, so the ProfileClass must outlive the pane; destination keeps every class for the
  // whole run for this reason.
  const ProfileClass &mClass;
  std::unique_ptr<QWidget> mView = std::make_unique<QWidget>();
  // The field is parented to mView, so it is destroyed along with the view.
  QLineEdit *field = new QLineEdit(mView.get());
  Profile::Ptr mProfile;
};

class RowProfile : public Profile {
 public:
  using Profile::Profile;
  // Changing a stored setting makes the edited profile differ from the saved one (see the last
  // part of NewButtonSavedFromAPaneIsRegisteredAndAdded).
  void setFolder(const QString &folder) { setValue(test::SampleProfile::kFolder, folder); }
};

// Test destinations under the row's names (kept for the whole run: profiles refer to their class).
enum class Pane { None, Always, WithMoreSharing };

// Builds a ProfileClass on the first call for a name and returns that same object on later calls,
// so the key and pane from the first call win. Each class starts as a copy of SampleProfile's
// class with its names and key replaced. For Pane::None, makeSetupPane is not assigned.
const ProfileClass &destination(const QString &name, const QString &key, Pane pane = Pane::Always) {
  static std::map<QString, std::unique_ptr<ProfileClass>> classes;
  std::unique_ptr<ProfileClass> &slot = classes[name];
  if (!slot) {
    slot = std::make_unique<ProfileClass>(test::SampleProfile::staticProfileClass());
    ProfileClass *c = slot.get();
    c->className = name + QStringLiteral("Profile");
    c->serializationKey = key;
    c->profileName = name;
    c->shareHandlerName = name + QStringLiteral("ShareHandler");
    // For example, "Save" gets the icon path "bSave", which the added button is checked to carry.
    c->defaultButtonIconPath = QStringLiteral("b") + name;
    // The lambdas capture the address held by the map's unique_ptr, which stays valid because
    // entries are never removed.
    c->make = [c](const QVariantMap &d) { return std::make_shared<RowProfile>(*c, d); };
    c->makeDefault = [c] { return std::make_shared<RowProfile>(*c, QVariantMap()); };
    if (pane != Pane::None) c->makeSetupPane = [c] { return std::make_unique<NamePane>(*c); };
    c->setupPaneNeedsMoreSharing = pane == Pane::WithMoreSharing;
  }
  return *slot;
}

// Every button gets the same icon. Unless a guid is given, all of them share "G", so buttons built
// by open() are told apart by position only.
ButtonModel button(const QString &name, const QString &guid = QStringLiteral("G")) {
  ButtonModel model(guid);
  model.setName(name);
  model.setIconPath(QStringLiteral("bSample"));
  return model;
}

QStringList names(const QList<ButtonModel> &buttons) {
  QStringList result;
  for (const ButtonModel &b : buttons) result << b.name();
  return result;
}

// Every Prefs* notification the setup posts.
struct Recorder {
  // Subscribes to the four Prefs notifications with itself as owner, so the destructor can drop
  // all four subscriptions with one removeOwner call.
  Recorder() {
    for (const char *name :
         {PrefsAddButton, PrefsDeleteButton, PrefsUpdateButton, PrefsMoveButton}) {
      NotificationCenter::defaultCenter().addObserver(
          QString::fromLatin1(name), [this](const Notification &note) { notes.append(note); },
          nullptr, this);
    }
  }
  ~Recorder() { NotificationCenter::defaultCenter().removeOwner(this); }
  QList<Notification> notes;
};

// Slot i lies at x = 5 + 45 × i, so slot 3 is at 140. The rows also agree with the new button
// sitting in slot max(count, 3) and the bar being 5 + 45 × (new slot + 1) wide. For example, 8
// buttons give 5 + 45 × 9 = 410.
TEST(ButtonBarGeometryTest, SlotsNewButtonAndWidth) {
  EXPECT_EQ(ButtonBarGeometry::slotFrame(0), QRect(5, 5, 40, 22));
  EXPECT_EQ(ButtonBarGeometry::slotFrame(3).x(), 140);
  const struct {
    int count, newSlot, width;
  } cases[] = {{0, 3, 185}, {1, 3, 185}, {2, 3, 185}, {3, 3, 185}, {4, 4, 230}, {8, 8, 410}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(ButtonBarGeometry::newButtonSlot(c.count), c.newSlot);
    EXPECT_EQ(ButtonBarGeometry::requestedWidth(c.count), c.width);
  }
}

TEST(ButtonBarGeometryTest, DeadZoneIsThreePointsOnBothAxes) {
  EXPECT_TRUE(ButtonBarGeometry::withinDeadZone({3, -3}));
  // Fractions are dropped before comparing, so 3.9 counts as 3 and stays inside the zone.
  EXPECT_TRUE(ButtonBarGeometry::withinDeadZone({3.9, -3.9}));  // truncated towards zero
  EXPECT_FALSE(ButtonBarGeometry::withinDeadZone({4, 0}));
  EXPECT_FALSE(ButtonBarGeometry::withinDeadZone({0, -4}));
}

// slots gives the slot each button is drawn in, with -1 for the dragged one, and destinationIndex
// is where that button would land. In the second row, x = 50 lies in slot 1, so D moves to index 1
// while B and C shift to slots 2 and 3.
TEST(ButtonBarGeometryTest, DraggedImageChoosesTheSlotAndOpensAGap) {
  const struct {
    int count, dragged;
    double x;
    int destination;
    QList<int> slots;
    int newSlot;
  } cases[] = {
      {5, 2, 10, 0, {1, 2, -1, 3, 4}, 5},  // third of five to the front
      {4, 3, 50, 1, {0, 2, 3, -1}, 4},     // D to x = 50: A, D, B, C
      {4, 0, 400, 3, {-1, 0, 1, 2}, 4},    // past the last slot: the end
      {4, 1, 50, 1, {0, -1, 2, 3}, 4},     // over its own slot: where it was
      {4, -1, 50, -1, {0, 1, 2, 3}, 4},    // nothing dragged: nothing moves
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.dragged << " " << c.x);
    const auto layout = ButtonBarGeometry::dragLayout(c.count, c.dragged, c.x);
    EXPECT_EQ(layout.destinationIndex, c.destination);
    EXPECT_EQ(layout.slots, c.slots);
    EXPECT_EQ(layout.newButtonSlot, c.newSlot);
  }
}

class SharingSetupTest : public ::testing::Test {
 protected:
  // The registration order here becomes the order of the editor's type row (see
  // TypeRowFollowsTheOrderAndMoreSharing). The setup is wired to the fixture's own managers and to
  // defaults stored under the temporary home.
  SharingSetupTest() {
    for (const ProfileClass &c : {hostora, copy, save, extra, custom, paneless}) {
      EXPECT_TRUE(loader.registerProfileClass(c));
    }
    setup.setProfileManager(&profiles);
    setup.setButtonConfigManager(&store);
    setup.setUserDefaults(&defaults);
  }
  // Runs before the members are destroyed, so the setup windows close while the managers they use
  // still exist.
  ~SharingSetupTest() override { setup.closeSharingSetup(); }

  // Stores the named buttons first so that the window lays out exactly those when it opens.
  ButtonBarSetupController &open(const QStringList &buttonNames) {
    QList<ButtonModel> buttons;
    for (const QString &name : buttonNames) buttons << button(name);
    store.setButtons(buttons);
    setup.showSharingSetup();
    EXPECT_TRUE(setup.buttonBarSetup());
    return *setup.buttonBarSetup();
  }

  test::TempHome home;
  UserDefaults defaults{home.file("prefs.plist")};
  const ProfileClass &hostora = destination("Hostora", "hrProfile");
  const ProfileClass &copy = destination("Copy", "cpProfile");
  const ProfileClass &save = destination("Save", "fpProfile");
  const ProfileClass &extra = destination("Extra", "exProfile", Pane::WithMoreSharing);
  const ProfileClass &custom = destination("Custom", "cuProfile");
  // A destination without a setup pane, used where editing its button must be refused.
  const ProfileClass &paneless = destination("Flickr", "flProfile", Pane::None);
  ProfileLoader loader;
  ProfileManager profiles{loader};
  ButtonConfigManager store;
  SharingSetup setup;
  Recorder recorder;
};

TEST_F(SharingSetupTest, BarLaysOutTheStoredButtonsAndNew) {
  ButtonBarSetupController &window = open({"A", "B", "C", "D"});
  QList<int> xs;
  for (DraggableVeskButton *b : window.buttonView()->buttonArray()) xs << b->x();
  // These x values follow slotFrame: 5 + 45 × i.
  EXPECT_EQ(xs, QList<int>({5, 50, 95, 140}));
  EXPECT_EQ(window.buttonView()->buttonArray().at(0)->accessibleName(), "Edit 'A'");
  EXPECT_EQ(window.newButton()->x(), 185);
  EXPECT_EQ(window.newButton()->accessibleName(), "Create New Share Button");
  // Four buttons put the new button in slot 4, which gives a width of 230.
  EXPECT_EQ(window.buttonView()->width(), 230);
  EXPECT_TRUE(window.newButton()->isActive());
  window.show();
}

TEST_F(SharingSetupTest, FewButtonsKeepNewInTheFourthSlot) {
  // With one button, the new button still takes slot 3 (x = 140) and the bar stays 185 wide.
  ButtonBarSetupController &window = open({"A"});
  EXPECT_EQ(window.newButton()->x(), 140);
  EXPECT_EQ(window.buttonView()->width(), 185);
}

TEST_F(SharingSetupTest, MovePostsOneNotificationWithItsIndexesAndTheStoreFollows) {
  ButtonBarSetupController &window = open({"A", "B", "C", "D"});
  DraggableStretchedView &bar = *window.buttonView();
  DraggableVeskButton *d = bar.buttonArray().at(3);
  // As a drag would: D torn off and its picture at x = 50.
  bar.mouseDown(d, d->geometry().center());
  const auto layout = ButtonBarGeometry::dragLayout(4, 3, 50);
  EXPECT_EQ(layout.destinationIndex, 1);
  window.move(d->buttonModel(), 3, 1);
  ASSERT_EQ(recorder.notes.size(), 1);
  EXPECT_EQ(recorder.notes[0].name, "PrefsMoveButton");
  EXPECT_EQ(recorder.notes[0].userInfo.value(ButtonConfigManager::kOriginIndex).toInt(), 3);
  EXPECT_EQ(recorder.notes[0].userInfo.value(ButtonConfigManager::kDestinationIndex).toInt(), 1);
  // The store follows the move (D into index 1), and the flag confirms the save.
  EXPECT_EQ(names(store.buttons()), QStringList({"A", "D", "B", "C"}));
  EXPECT_EQ(window.savedFlag()->text(), "Saved");
}

TEST_F(SharingSetupTest, APressThatStaysInTheDeadZoneIsAClickAndOneReleasedElsewhereIsNot) {
  ButtonBarSetupController &window = open({"A", "B"});
  window.show();
  DraggableStretchedView &bar = *window.buttonView();
  DraggableVeskButton *b = bar.buttonArray().at(1);
  const QPoint press = b->geometry().center();
  // Moved off the button (beyond the dead zone, over no button) and released there: nothing.
  bar.mouseDown(b, press);
  // 40 points down is outside the dead zone and over no button, so releasing there opens nothing.
  bar.mouseDragged(press + QPoint(0, 40));
  bar.mouseUp(press + QPoint(0, 40));
  EXPECT_FALSE(window.buttonEditorController());
  // Three points on both axes: still a click, which opens the editor on B.
  bar.mouseDown(b, press);
  bar.mouseDragged(press + QPoint(3, -3));
  bar.mouseUp(press + QPoint(3, -3));
  ASSERT_TRUE(window.buttonEditorController());
  EXPECT_EQ(window.buttonEditorController()->cachedOriginalButtonModel().name(), "B");
  // Neither gesture changes the store, so no notification is posted.
  EXPECT_TRUE(recorder.notes.isEmpty());
}

TEST_F(SharingSetupTest, CtrlWOrEscapeClosesAndTheNextOpeningShowsTheListAsItIsThen) {
  // Each pass opens a new window and closes it with one of the two shortcuts.
  for (const auto &[key, modifiers] : {std::pair{Qt::Key_Escape, Qt::NoModifier},
                                       std::pair{Qt::Key_W, Qt::ControlModifier}}) {
    ButtonBarSetupController &window = open({"A", "B"});
    window.show();
    WidgetAccessibility::install();
    // After the accessibility hooks are installed, the open window may have no label that hides
    // its text.
    EXPECT_EQ(test::labelsHidingTheirText(), QStringList());
    QPointer<ButtonBarSetupController> first = &window;
    QTest::keyClick(&window, key, modifiers);
    // Closing clears the setup's pointer at once, but the window object is deleted later, so the
    // QPointer is polled until it goes null.
    EXPECT_FALSE(setup.buttonBarSetup());
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
  }
  // The stored list changes while the window is closed, and reopening must show the new single
  // button.
  store.setButtons({button("C")});
  setup.showSharingSetup();
  ASSERT_TRUE(setup.buttonBarSetup());
  EXPECT_EQ(setup.buttonBarSetup()->buttonView()->buttonCount(), 1);
}

// Index 2 selects the third button, even though the second has the same name, so the index alone
// decides which one changes.
TEST_F(SharingSetupTest, AnotherPostersUpdateShowsOnTheBar) {
  ButtonBarSetupController &window = open({"A", "B", "B"});
  NotificationCenter::defaultCenter().post(
      QString::fromLatin1(PrefsUpdateButton), &store,
      {{ButtonConfigManager::kOldButton, QVariant::fromValue(button("B"))},
       {ButtonConfigManager::kNewButton, QVariant::fromValue(button("Bee"))},
       {ButtonConfigManager::kButtonIndex, 2}});
  EXPECT_EQ(window.buttonView()->buttonArray().at(1)->accessibleName(), "Edit 'B'");
  EXPECT_EQ(window.buttonView()->buttonArray().at(2)->accessibleName(), "Edit 'Bee'");
}

TEST_F(SharingSetupTest, DeleteOfTheSecondOfTwoEqualButtonsRemovesThatOne) {
  // The second and fourth buttons match in both name and guid.
  QList<ButtonModel> buttons{button("A"), button("Same", "G1"), button("B"), button("Same", "G1")};
  store.setButtons(buttons);
  setup.showSharingSetup();
  ButtonBarSetupController &window = *setup.buttonBarSetup();
  // With the don't-show key set, deleting asks no question.
  defaults.setBool(true, SharingSetup::kDontShowDeleteKey);
  DraggableVeskButton *last = window.buttonView()->buttonArray().at(3);
  window.buttonView()->deleteButton(last);
  ASSERT_EQ(recorder.notes.size(), 1);
  EXPECT_EQ(recorder.notes[0].name, "PrefsDeleteButton");
  // The posted index is 3, the button actually dragged off, not the first equal one at 1.
  EXPECT_EQ(recorder.notes[0].userInfo.value(ButtonConfigManager::kButtonIndex).toInt(), 3);
  EXPECT_EQ(names(store.buttons()), QStringList({"A", "Same", "B"}));
  EXPECT_EQ(window.buttonView()->buttonCount(), 3);
}

TEST_F(SharingSetupTest, DeleteAsksAndTheBoxCountsOnlyWithDelete) {
  const struct {
    const char *choice;
    bool deleted;
    bool dontShowAfter;
  } cases[] = {{"Cancel", false, false}, {"Delete", true, true}};
  test::forEachRow(cases, [&](const auto &c) {
    SCOPED_TRACE(c.choice);
    defaults.removeObjectForKey(SharingSetup::kDontShowDeleteKey);
    recorder.notes.clear();
    ButtonBarSetupController &window = open({"A", "B"});
    window.show();
    window.buttonView()->deleteButton(window.buttonView()->buttonArray().at(0));
    QMessageBox *alert = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      // Polls until the alert exists and is visible, since it is shown asynchronously.
      return (alert = window.findChild<QMessageBox *>("DeleteButtonAlert")) && alert->isVisible();
    }));
    EXPECT_EQ(alert->text(), "Delete Button");
    EXPECT_EQ(alert->informativeText(), "Are you sure you want to permanently delete this button?");
    ASSERT_TRUE(alert->checkBox());
    EXPECT_EQ(alert->checkBox()->text(), "Don't show this again");
    alert->checkBox()->setChecked(true);
    const QPointer<QMessageBox> shown = alert;
    for (QAbstractButton *b : alert->buttons()) {
      if (b->text() == c.choice) b->click();
    }
    ASSERT_TRUE(waitUntil([&] { return !shown || !shown->isVisible(); }));
    EXPECT_EQ(recorder.notes.size(), c.deleted ? 1 : 0);
    EXPECT_EQ(window.buttonView()->buttonCount(), c.deleted ? 1 : 2);
    EXPECT_EQ(defaults.objectForKey(SharingSetup::kDontShowDeleteKey).isValid(), c.dontShowAfter);
    // Closes the setup and lets pending events run, so the next row starts from a fresh window.
    setup.preferencesAreClosing();
    runEventsFor(0);
  });
}

TEST_F(SharingSetupTest, ANinthButtonIsRefusedWithTheFlag) {
  // Eight buttons leave the new button inactive and the bar at its widest, 410.
  ButtonBarSetupController &window = open({"1", "2", "3", "4", "5", "6", "7", "8"});
  EXPECT_FALSE(window.newButton()->isActive());
  EXPECT_EQ(window.buttonView()->width(), 410);
  window.show();
  window.newButtonClicked();
  // Clicking anyway shows this text on the flag, trailing space included, and opens no editor.
  EXPECT_EQ(window.savedFlag()->text(), "Sorry, 8 buttons is the most you can have. ");
  EXPECT_EQ(window.savedFlag()->accessibleName(), window.savedFlag()->text());
  EXPECT_FALSE(window.buttonEditorController());
  EXPECT_TRUE(recorder.notes.isEmpty());
}

// The flag goes from Hidden to SlidingIn to Shown, ending at animatedInRect in the window's
// bottom-right corner.
TEST_F(SharingSetupTest, SavedFlagSlidesInStaysAndSlidesOut) {
  ButtonBarSetupController &window = open({"A"});
  window.show();
  SavedFlag &flag = *window.savedFlag();
  EXPECT_EQ(flag.flagState(), SavedFlag::FlagState::Hidden);
  flag.beginShowHideSequenceWithText("Saved");
  EXPECT_EQ(flag.flagState(), SavedFlag::FlagState::SlidingIn);
  EXPECT_TRUE(flag.isVisible());
  ASSERT_TRUE(waitUntil([&] { return flag.flagState() == SavedFlag::FlagState::Shown; }));
  EXPECT_EQ(flag.geometry(), flag.animatedInRect());
  EXPECT_EQ(flag.geometry().right(), window.width() - 1);
  EXPECT_EQ(flag.geometry().bottom(), window.height() - 1);
  // Again while it is up: stays up.
  flag.beginShowHideSequenceWithText("Saved");
  EXPECT_EQ(flag.flagState(), SavedFlag::FlagState::Shown);
  // Another text: from below the edge again.
  flag.beginShowHideSequenceWithText("Other");
  EXPECT_EQ(flag.flagState(), SavedFlag::FlagState::SlidingIn);
  ASSERT_TRUE(waitUntil([&] { return flag.flagState() == SavedFlag::FlagState::Hidden; }));
  EXPECT_FALSE(flag.isVisible());
}

TEST_F(SharingSetupTest, TypeRowFollowsTheOrderAndMoreSharing) {
  auto row = [&](bool moreSharing) {
    QStringList result;
    // The row lists classes in registration order and leaves out the paneless Flickr. Extra
    // appears only when more sharing is asked for.
    for (const ProfileClass &c : ButtonEditorController::paneClasses(loader, moreSharing))
      result << c.profileName;
    return result;
  };
  EXPECT_EQ(row(false), QStringList({"Hostora", "Copy", "Save", "Custom"}));
  EXPECT_EQ(row(true), QStringList({"Hostora", "Copy", "Save", "Extra", "Custom"}));
  // An editor created without more sharing gets four checkable cells in that order.
  ButtonEditorController editor(setup, loader, false, nullptr);
  ASSERT_EQ(editor.typeCells().size(), 4);
  EXPECT_EQ(editor.typeCells().at(2)->accessibleName(), "Save");
  EXPECT_TRUE(editor.typeCells().at(2)->isCheckable());
}

TEST_F(SharingSetupTest, NewButtonSavedFromAPaneIsRegisteredAndAdded) {
  ButtonBarSetupController &window = open({"A"});
  window.show();
  window.newButtonClicked();
  ButtonEditorController *editor = window.buttonEditorController();
  ASSERT_TRUE(editor);
  ASSERT_TRUE(waitUntil([&] { return editor->isVisible(); }));
  EXPECT_TRUE(editor->isNewButton());
  EXPECT_TRUE(editor->typeCells().at(0)->isChecked()) << "opens on the first destination";
  // The user picks "Save" (toggled, as assistive tools do) and names the button.
  editor->typeCells().at(2)->toggle();
  auto *pane = dynamic_cast<NamePane *>(editor->activeProfileController());
  ASSERT_TRUE(pane);
  EXPECT_EQ(pane->profileClass().className, "SaveProfile") << "the Save pane";
  // Switching to the Save pane fills in the destination's name as the default button name.
  EXPECT_EQ(pane->field->text(), "Save");
  pane->field->setText(QString());
  QTest::keyClicks(pane->field, QString(31, 'n'));
  // Only 30 of the 31 typed characters are kept, the limit set by kButtonNameMaxLength.
  EXPECT_EQ(pane->field->text().size(), 30) << "a 31st character is refused";
  pane->field->setText(QString());
  QTest::keyClicks(pane->field, "Desk");
  // Over to Copy and back: the typed name goes along.
  editor->typeCells().at(1)->toggle();
  EXPECT_EQ(dynamic_cast<NamePane *>(editor->activeProfileController())->field->text(), "Desk");
  editor->typeCells().at(2)->toggle();
  EXPECT_EQ(pane->field->text(), "Desk");
  test::saveScreenshot(*editor, "SharingSetup-editor");
  editor->saveButton()->click();

  ASSERT_EQ(recorder.notes.size(), 1);
  EXPECT_EQ(recorder.notes[0].name, "PrefsAddButton");
  const ButtonModel added =
      recorder.notes[0].userInfo.value(ButtonConfigManager::kButton).value<ButtonModel>();
  EXPECT_EQ(added.name(), "Desk");
  // The icon comes from the class's defaultButtonIconPath.
  EXPECT_EQ(added.iconPath(), "bSave");
  const Profile::Ptr profile = profiles.profileForGUID(added.profileGuid());
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->profileClass().className, "SaveProfile");
  // Registering the profile writes it to the profile folder as <guid>.plist.
  EXPECT_TRUE(QFile::exists(
      QDir(ProfileManager::pathToProfileFolder()).filePath(added.profileGuid() + ".plist")));
  EXPECT_EQ(names(store.buttons()), QStringList({"A", "Desk"}));
  EXPECT_EQ(window.buttonView()->buttonCount(), 2);
  EXPECT_EQ(window.buttonView()->buttonArray().at(1)->accessibleName(), "Edit 'Desk'");

  // Edited again and saved unchanged: an update to the same profile, no new one.
  const QStringList guidsBefore = profiles.guids();
  recorder.notes.clear();
  window.buttonView()->buttonArray().at(1)->click();
  editor = window.buttonEditorController();
  ASSERT_TRUE(editor && waitUntil([&] { return editor->isVisible(); }));
  EXPECT_FALSE(editor->isNewButton());
  EXPECT_TRUE(editor->typeCells().at(2)->isChecked());
  editor->saveButton()->click();
  ASSERT_EQ(recorder.notes.size(), 1);
  EXPECT_EQ(recorder.notes[0].name, "PrefsUpdateButton");
  // An unchanged save is posted as an update at the button's index, 1.
  EXPECT_EQ(recorder.notes[0].userInfo.value(ButtonConfigManager::kButtonIndex).toInt(), 1);
  EXPECT_EQ(profiles.guids(), guidsBefore);

  // A changed setting: the button points to a newly registered profile.
  recorder.notes.clear();
  window.buttonView()->buttonArray().at(1)->click();
  editor = window.buttonEditorController();
  ASSERT_TRUE(editor && waitUntil([&] { return editor->isVisible(); }));
  pane = dynamic_cast<NamePane *>(editor->activeProfileController());
  ASSERT_TRUE(pane);
  // The setting is changed on the pane's own copy, so the saved profile no longer matches the
  // original.
  std::static_pointer_cast<RowProfile>(pane->mProfile)->setFolder("~/Elsewhere");
  editor->saveButton()->click();
  ASSERT_EQ(recorder.notes.size(), 1);
  const ButtonModel changed =
      recorder.notes[0].userInfo.value(ButtonConfigManager::kNewButton).value<ButtonModel>();
  // The changed profile is registered under a new guid, and the button in the store now points to
  // it.
  EXPECT_NE(changed.profileGuid(), added.profileGuid());
  EXPECT_EQ(profiles.guids().size(), guidsBefore.size() + 1);
  EXPECT_EQ(store.buttons().at(1).profileGuid(), changed.profileGuid());
}

TEST_F(SharingSetupTest, AnEmptyNameBecomesTheDestinationsName) {
  ButtonBarSetupController &window = open({});
  window.show();
  window.newButtonClicked();
  ButtonEditorController *editor = window.buttonEditorController();
  ASSERT_TRUE(editor && waitUntil([&] { return editor->isVisible(); }));
  auto *pane = dynamic_cast<NamePane *>(editor->activeProfileController());
  // Both the field and the base's name are emptied, so nothing of the default name is left.
  pane->field->clear();
  pane->setButtonName(QString());
  editor->saveButton()->click();
  ASSERT_EQ(recorder.notes.size(), 1);
  // An empty name falls back to the destination the editor opened on, the first one: Hostora.
  EXPECT_EQ(
      recorder.notes[0].userInfo.value(ButtonConfigManager::kButton).value<ButtonModel>().name(),
      "Hostora");
}

TEST_F(SharingSetupTest, AButtonOfADestinationWithoutAPaneIsNotYetImplemented) {
  // A profile of the paneless class is registered directly, since no editor could create one.
  const QString guid = profiles.registerShareProfile(paneless.makeDefault());
  ButtonBarSetupController &window = open({});
  window.add(button("Pics", guid));
  recorder.notes.clear();
  window.show();
  window.buttonView()->buttonArray().at(0)->click();
  QMessageBox *alert = nullptr;
  ASSERT_TRUE(waitUntil(
      [&] { return (alert = window.findChild<QMessageBox *>("NotYetImplementedAlert")); }));
  EXPECT_EQ(alert->text(), "Not Yet Implemented");
  EXPECT_EQ(alert->informativeText(), "Editing this type of button has not yet been implemented.");
  // Instead of an editor, a NotYetImplementedAlert appears; the editor controller exists but is
  // never shown.
  EXPECT_FALSE(window.buttonEditorController()->isVisible());
  alert->close();
}

}  // namespace
}  // namespace vesk
