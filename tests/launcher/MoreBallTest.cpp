// The more ball: its preferences, the hot-key recorder's hand-over, the pointer timer, the quit
// confirmation and the hooks of windows built elsewhere.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include "LauncherTestSupport.h"
#include "support/Wait.h"
#include "core/DefaultsKeys.h"
#include "platform/KeyTranslation.h"
#include "platform/PropertyList.h"
#include "platform/ScreenGeometry.h"
#include "launcher/LoginItems.h"
#include "launcher/MoreBall.h"
#include "launcher/MoreBallView.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/VeskButton.h"
#include "support/LabelValues.h"
#include "support/TableRows.h"
#include "widgets/WidgetAccessibility.h"

namespace vesk {
namespace {

// Each test gets its own launcher home and defaults; the controller records the name of every call
// it receives and the last hot key registered, and the checks compare against these.
class MoreBallTest : public ::testing::Test {
 protected:
  test::LauncherHome home;
  UserDefaults &defaults = home.defaults;
  test::RecordingController controller{defaults};
  // Counted by the sharing hook, so the hooks test can see that the hook ran once.
  int sharingSetups = 0;

  // Every ball here is built with its update button hidden, which the hooks test relies on when it
  // finds "Check for Update" invisible.
  std::unique_ptr<MoreBall> make(MoreBall::Hooks hooks = {}) {
    return std::make_unique<MoreBall>(controller, defaults, MoreBall::HideUpdateButton::Yes, std::move(hooks));
  }
  // Reads the preferences file back from disk, so a check passes only when the value was written
  // out, not just held in memory. An unreadable file gives an empty map, whose values read as zero
  // or false.
  QVariantMap stored() {
    auto plist = PropertyList::readFile(Paths::preferencesFile());
    return plist ? plist->toMap() : QVariantMap();
  }
};

TEST_F(MoreBallTest, CreationRegistersTheStoredHotKey) {
  defaults.setInteger(0x120000, OvlUDHotkeyCaptureFlagsKey);   // Shift-Command
  defaults.setInteger(18, OvlUDHotkeyCaptureCodeKey);
  auto ball = make();
  ASSERT_EQ(controller.calls, std::vector<std::string>{"registerHotKey"});
  // The stored flags are translated before registration: 0x120000 reaches the controller as 0x300.
  // Key code 18 passes unchanged, and the recorder shows the combination with Ctrl standing for
  // Command.
  EXPECT_EQ(controller.registered.flags, 0x300u);
  EXPECT_EQ(controller.registered.code, 18);
  EXPECT_EQ(ball->shortcutRecorder()->keyComboString(), QString("Ctrl+Shift+1"));
}

TEST_F(MoreBallTest, RecordingAHotKeyUnregistersFirstThenRegistersAndStoresTheNewOne) {
  auto ball = make();
  controller.calls.clear();
  // Starting to record takes the old hot key off first, and nothing is registered until a key
  // arrives.
  ball->shortcutRecorder()->click();
  EXPECT_EQ(controller.calls, std::vector<std::string>{"unregisterHotKey"});
  QKeyEvent press(QEvent::KeyPress, Qt::Key_4, Qt::ControlModifier | Qt::AltModifier, "4");
  QApplication::sendEvent(ball->shortcutRecorder(), &press);
  EXPECT_FALSE(ball->shortcutRecorder()->isRecording());
  EXPECT_EQ(controller.calls.back(), "registerHotKey");
  // Ctrl+Alt+4 goes to the controller as Command and Option with key code 21, and to the
  // preferences file with the other set of modifier flags.
  EXPECT_EQ(controller.registered.flags, CarbonModifier::Command | CarbonModifier::Option);
  EXPECT_EQ(controller.registered.code, 21);
  EXPECT_EQ(stored().value(OvlUDHotkeyCaptureFlagsKey).toLongLong(), CocoaModifier::Command | CocoaModifier::Option);
  EXPECT_EQ(stored().value(OvlUDHotkeyCaptureCodeKey).toInt(), 21);
  // Escape alone ends recording and puts the same combination back.
  ball->shortcutRecorder()->click();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(ball->shortcutRecorder(), &escape);
  // The code is still 21, so Escape registered the combination recorded above again.
  EXPECT_EQ(controller.registered.code, 21);
}

TEST_F(MoreBallTest, VideoFormatShowsSwfWithoutADefaultAndStoresMpeg4) {
  auto ball = make();
  ball->showWindow();
  // Index 0 shows when no format is stored.
  EXPECT_EQ(ball->videoFormatMenu()->currentIndex(), 0);
  ball->videoFormatMenu()->setCurrentIndex(1);
  // activated is emitted by hand because QComboBox emits it only on a user's choice, not on
  // setCurrentIndex. The stored value is the index plus one: index 1 stores 2 and index 0 stores
  // 1.
  Q_EMIT ball->videoFormatMenu()->activated(1);
  EXPECT_EQ(stored().value(OvlUDPrefFormat).toInt(), 2);
  Q_EMIT ball->videoFormatMenu()->activated(0);
  EXPECT_EQ(stored().value(OvlUDPrefFormat).toInt(), 1);
  ball->closeMoreBall();
  // A value written while the window is closed is picked up when the window shows again: 2 selects
  // index 1.
  defaults.setInteger(2, OvlUDPrefFormat);
  ball->showWindow();
  EXPECT_EQ(ball->videoFormatMenu()->currentIndex(), 1);
}

TEST_F(MoreBallTest, LauncherKindCheckBoxWritesTheDefaultAndTellsTheController) {
  defaults.setBool(true, OvlUDUseStatusMenuLauncherKey);
  auto ball = make();
  EXPECT_TRUE(ball->useStatusMenuCheckBox()->isChecked());
  ball->useStatusMenuCheckBox()->click();
  EXPECT_FALSE(stored().value(OvlUDUseStatusMenuLauncherKey).toBool());
  // The same click both writes the default and tells the controller; no reopening is needed.
  EXPECT_EQ(controller.calls.back(), "menuBarSettingChanged");
}

// Without a system tray the status menu would be nowhere: the box says why, and a box ticked
// before can only be unticked.
TEST_F(MoreBallTest, WithoutASystemTrayTheStatusMenuBoxSaysWhyAndCanOnlyBeUnticked) {
  // The hook reads this through a reference, so changing it between opens changes what the same
  // ball sees.
  bool tray = false;
  struct Case {
    bool tray;
    bool ticked;
    bool enabled;
  };
  // The box is disabled only when there is no tray and no tick. With a tick and no tray it stays
  // usable, so it can be unticked.
  for (const Case c : {Case{true, false, true}, Case{true, true, true}, Case{false, false, false},
                       Case{false, true, true}}) {
    SCOPED_TRACE(testing::Message() << "tray " << c.tray << ", ticked " << c.ticked);
    tray = c.tray;
    defaults.setBool(c.ticked, OvlUDUseStatusMenuLauncherKey);
    MoreBall::Hooks hooks;
    hooks.trayAvailable = [&] { return tray; };
    auto ball = make(std::move(hooks));
    ball->showWindow();
    // The note's isVisible needs the prefs tab on screen; on another tab it would read false
    // whatever the tray.
    ball->view()->switchToTab("prefs");
    EXPECT_EQ(ball->useStatusMenuCheckBox()->isEnabled(), c.enabled);
    EXPECT_EQ(ball->noTrayNote()->isVisible(), !c.tray);
    // The box carries an accessible description only when there is no tray.
    EXPECT_EQ(ball->useStatusMenuCheckBox()->accessibleDescription().isEmpty(), c.tray);
    if (!c.tray && c.ticked) {
      ball->useStatusMenuCheckBox()->click();
      EXPECT_FALSE(stored().value(OvlUDUseStatusMenuLauncherKey).toBool());
      EXPECT_FALSE(ball->useStatusMenuCheckBox()->isEnabled()) << "unticked, it cannot be ticked again";
    }
    // A tray that comes later is seen the next time the ball opens.
    ball->closeMoreBall();
    tray = true;
    // The hook is asked again on each show, so the same ball now enables the box and hides the
    // note.
    ball->showWindow();
    EXPECT_TRUE(ball->useStatusMenuCheckBox()->isEnabled());
    EXPECT_FALSE(ball->noTrayNote()->isVisible());
  }
}

TEST_F(MoreBallTest, LaunchAtLoginCheckBoxFollowsTheAutostartEntry) {
  auto ball = make();
  ball->showWindow();
  // The box follows the autostart entry, not a stored default: reopening reads the entry back.
  EXPECT_FALSE(ball->launchAtLoginCheckBox()->isChecked());
  ball->launchAtLoginCheckBox()->click();
  EXPECT_TRUE(LoginItems::bundlePathEnabledInLoginItems());
  ball->closeMoreBall();
  ball->showWindow();
  EXPECT_TRUE(ball->launchAtLoginCheckBox()->isChecked());
  ball->launchAtLoginCheckBox()->click();
  EXPECT_FALSE(LoginItems::bundlePathEnabledInLoginItems());
}

TEST_F(MoreBallTest, ThePointerTimerStopsOnEveryHide) {
  auto ball = make();
  ball->showWindow();
  EXPECT_TRUE(ball->isTimerRunning());
  // hideIfShowing returns true only when it hid the window; the second call finds it hidden
  // already.
  EXPECT_TRUE(ball->hideIfShowing());
  EXPECT_FALSE(ball->isTimerRunning());
  EXPECT_FALSE(ball->hideIfShowing());
  ball->unhide();
  EXPECT_TRUE(ball->isTimerRunning());
  ball->window()->hide();   // however the window goes
  EXPECT_FALSE(ball->isTimerRunning());
  ball->showWindow();
  ball->window()->activateWindow();
  // The key click reaches the window only once it is active, so the test waits for that first.
  ASSERT_TRUE(test::waitUntilActive(*ball->window()));
  QTest::keyClick(ball->window(), Qt::Key_W, Qt::ControlModifier);   // Command-W
  EXPECT_FALSE(ball->window()->isVisible());
  EXPECT_FALSE(ball->isTimerRunning());
  ball->showWindow();
  ball->closeMoreBall();
  EXPECT_FALSE(ball->isTimerRunning());
}

TEST_F(MoreBallTest, ControlsOfWindowsNotThereAreHiddenAndHooksRunWhenThere) {
  auto without = make();
  // Returns the first button in the window with that accessible name, or null when there is none.
  const auto named = [](MoreBall &ball, const QString &name) {
    for (auto *b : ball.window()->findChildren<QAbstractButton *>()) {
      if (b->accessibleName() == name) return b;
    }
    return static_cast<QAbstractButton *>(nullptr);
  };
  without->showWindow();
  without->view()->switchToTab("prefs");
  // Without hooks these three stay hidden; the update button is also hidden because make passes
  // HideUpdateButton::Yes.
  EXPECT_FALSE(named(*without, "Set Up Sharing...")->isVisible());
  EXPECT_FALSE(named(*without, "Hosting Account...")->isVisible());
  EXPECT_FALSE(named(*without, "Check for Update")->isVisible());
  without->closeMoreBall();
  MoreBall::Hooks hooks;
  hooks.sharingSetup = [this] { ++sharingSetups; };
  hooks.changeDefaultHostingAccount = [] { return false; };
  hooks.defaultEmailAddress = [] { return QStringLiteral("ann@example.com"); };
  auto with = make(std::move(hooks));
  with->showWindow();
  with->view()->switchToTab("prefs");
  ASSERT_TRUE(named(*with, "Set Up Sharing...")->isVisible());
  // The account's e-mail it shows is read ("Hosting account e-mail": "ann@example.com").
  WidgetAccessibility::install();
  EXPECT_EQ(test::labelsHidingTheirText(), QStringList());
  named(*with, "Set Up Sharing...")->click();
  EXPECT_EQ(sharingSetups, 1);
  EXPECT_FALSE(with->isTimerRunning());   // it closed first
}

TEST_F(MoreBallTest, QuitConfirmationDimsTheBallAndItsButtonsRest) {
  auto ball = make();
  ball->showWindow();
  MoreBallView *view = ball->view();
  const auto named = [&](const QString &name) {
    for (auto *b : view->findChildren<QAbstractButton *>()) {
      if (b->accessibleName() == name) return b;
    }
    return static_cast<QAbstractButton *>(nullptr);
  };
  // One click on Quit both moves to the quit tab and sets the confirming flag.
  named("Quit")->click();
  EXPECT_EQ(view->currentTab(), "quit");
  EXPECT_TRUE(view->isQuitConfirming());
  // Twenty frames let the dimming ease to within 0.05 of 0.68, while the pointer sits on
  // Preferences' centre throughout.
  for (int i = 0; i < 20; ++i) view->setBallPos({230, 130});
  EXPECT_NEAR(view->dimFactor(), 0.68, 0.05);
  for (const MoreBallButton &button : view->buttons()) {
    EXPECT_FLOAT_EQ(button.zPos(), 1);   // resting, whatever the pointer does
  }
  EXPECT_FALSE(named("Preferences")->isEnabled());
  named("No")->click();
  EXPECT_EQ(view->currentTab(), "title");
  // Ten frames must bring the dimming back to exactly 1, not merely near it.
  for (int i = 0; i < 10; ++i) view->setBallPos({230, 130});
  EXPECT_FLOAT_EQ(view->dimFactor(), 1.0f);
}

// Escape is the quit question's No, and elsewhere the ball's Done; the shortcut field recording
// keeps it for itself.
TEST_F(MoreBallTest, EscapeAnswersNoToTheQuitQuestionAndElsewhereClosesTheBall) {
  auto ball = make();
  ball->showWindow();
  ball->window()->activateWindow();
  ASSERT_TRUE(test::waitUntilActive(*ball->window()));
  MoreBallView *view = ball->view();
  // Sets the question up directly rather than through the Quit button.
  view->setQuitConfirming(true);
  view->switchToTab("quit");
  QTest::keyClick(ball->window(), Qt::Key_Escape);
  EXPECT_FALSE(view->isQuitConfirming());
  EXPECT_EQ(view->currentTab(), "title");
  EXPECT_TRUE(ball->isShowing());

  view->switchToTab("prefs");
  // While the recorder is recording and has focus, Escape stays with it and the ball keeps
  // showing.
  ball->shortcutRecorder()->setIsRecording(true);
  ball->shortcutRecorder()->setFocus();
  QTest::keyClick(ball->shortcutRecorder(), Qt::Key_Escape);
  EXPECT_TRUE(ball->isShowing()) << "the recorder's key";
  ball->shortcutRecorder()->setIsRecording(false);
  QTest::keyClick(ball->window(), Qt::Key_Escape);
  // Closing is seen as the pointer timer stopping.
  EXPECT_FALSE(ball->isTimerRunning());  // closing, as Done does
}

TEST_F(MoreBallTest, APressThatLeavesTheButtonRunsNoAction) {
  auto ball = make();
  ball->showWindow();
  MoreBallView *view = ball->view();
  // Press on Preferences (230, 130), release far from it.
  for (int i = 0; i < 3; ++i) view->setBallPos({230, 130});
  // The ball's y grows upwards and the view's runs downwards from a height of 460, so ball point
  // (230, 130), where Preferences sits and where the three frames above put the pointer, is widget
  // point (230, 330).
  QMouseEvent down(QEvent::MouseButtonPress, QPointF(230, 460 - 130), QPointF(230, 460 - 130), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &down);
  view->setBallPos({230, 130});
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(400, 50), QPointF(400, 50), Qt::LeftButton, Qt::NoButton,
                 Qt::NoModifier);
  QApplication::sendEvent(view, &up);
  // (400, 410) is the release point (400, 50) in ball coordinates: 460 - 50 = 410.
  view->setBallPos({400, 410});
  EXPECT_EQ(view->currentTab(), "title");
  // Pressed and released on it, it runs.
  view->setBallPos({230, 130});
  QApplication::sendEvent(view, &down);
  view->setBallPos({230, 130});
  QMouseEvent upOn(QEvent::MouseButtonRelease, QPointF(230, 330), QPointF(230, 330), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
  // Released on the button itself, at widget (230, 330), the action runs and Preferences opens its
  // tab.
  QApplication::sendEvent(view, &upOn);
  view->setBallPos({230, 130});
  EXPECT_EQ(view->currentTab(), "prefs");
}

// The floating buttons' art is drawn when the ball first shows; assistive tools find each button
// where it is drawn from then on.
TEST_F(MoreBallTest, EachFloatingButtonIsWhereItIsDrawnOnceTheBallShows) {
  auto ball = make();
  ball->showWindow();
  MoreBallView *view = ball->view();
  // The names are listed in the order of view->buttons(), so index i pairs each name with its
  // drawn button.
  const char *names[] = {"Done", "Send Feedback", "Preferences", "Help", "Quit"};
  ASSERT_EQ(view->buttons().size(), std::size(names));
  for (std::size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(names[i]);
    QAbstractButton *accessible = nullptr;
    for (auto *b : view->findChildren<QAbstractButton *>()) {
      if (b->accessibleName() == names[i]) accessible = b;
    }
    ASSERT_NE(accessible, nullptr);
    // destRect is in ball coordinates; flipping it by the view height gives the widget rectangle
    // that the accessible button must occupy, to the whole pixel.
    const QRectF drawn = ScreenGeometry::flipInView(view->buttons()[i].destRect(), view->height());
    EXPECT_GT(drawn.width(), 40);
    EXPECT_EQ(accessible->geometry(), drawn.toAlignedRect());
  }
}

TEST_F(MoreBallTest, RendersItsTabs) {
  test::forEachRow({true, false}, [&](const bool tray) {
    // Every hook is given, so each hook-driven control shows in the pictures.
    auto ball = make({.sharingSetup = [] {}, .changeDefaultHostingAccount = [] { return false; },
                      .defaultEmailAddress = [] { return QStringLiteral("me@example.com"); },
                      .selectAudioDevice = [] {}, .usageReporting = [] {},
                      .trayAvailable = [tray] { return tray; }});
    ball->showWindow();
    ASSERT_TRUE(test::waitUntilExposed(*ball->window()));
    MoreBallView *view = ball->view();
    for (const char *tab : {"title", "prefs", "help", "quit"}) {
      // Without a tray, only the prefs tab, the one a missing tray changes, is saved.
      if (!tray && QLatin1String(tab) != QLatin1String("prefs")) continue;
      view->switchToTab(tab);
      // The quit tab is drawn with its question open, the others without it.
      view->setQuitConfirming(QLatin1String(tab) == QLatin1String("quit"));
      // Twelve frames at one point let the depths and the dimming settle before the picture is
      // taken.
      for (int i = 0; i < 12; ++i) view->setBallPos({140, 150});
      test::saveOnBackdrop(*ball->window(),
                           QStringLiteral("MoreBall-%1%2").arg(tab, tray ? "" : "-no-tray"));
    }
  });
}

}  // namespace
}  // namespace vesk
