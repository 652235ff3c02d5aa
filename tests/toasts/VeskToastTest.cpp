#include <gtest/gtest.h>

#include <QApplication>
#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/DefaultsKeys.h"
#include "platform/DesktopOpener.h"
#include "platform/UserDefaults.h"
#include "toasts/VeskToast.h"
#include "toasts/VeskToastAutoHide.h"
#include "toasts/VeskToastLink.h"
#include "toasts/VeskToastManager.h"
#include "toasts/VeskToastPlacement.h"
#include "toasts/VeskToastSharePresenter.h"
#include "toasts/VeskToastWindow.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "widgets/HyperlinkTextField.h"
#include "support/LabelValues.h"
#include "support/TableRows.h"
#include "widgets/WidgetAccessibility.h"

namespace vesk {
namespace {

using Kind = VeskToastAutoHide::Action::Kind;
using Action = VeskToastAutoHide::Action;
using Actions = VeskToastAutoHide::Actions;

// Two screens in y-up global coordinates: a 1440 x 900 primary with a 22-point panel at its top, and a
// 1024 x 768 screen to its right.
const std::vector<ScreenFrame> kScreens{{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 878), 0},
                                        {QRectF(1440, 0, 1024, 768), QRectF(1440, 0, 1024, 768), 0}};

TEST(VeskToastPlacement, BesideTheLauncherAndInsideTheVisibleFrame) {
  struct Case {
    const char *what;
    std::optional<LauncherScreenPosition> launcher;
    QRectF frame;
  };
  const QSizeF size(320, 120);
  // In the "near the top" row the frame's top edge lands at 758 + 120 = 878, the visible frame's
  // top under the panel. For "no launcher", 1100 + 320 = 1420 leaves 20 points to the primary
  // screen's right edge.
  const std::vector<Case> cases{
      // On the left edge, pointing right: 100 + 160 + 20 to the right, centred vertically.
      {"left edge", LauncherScreenPosition{{0, 450}, 1, 0}, QRectF(120, 390, 320, 120)},
      // At the bottom, pointing up: 60 + 30 + 20 up, 100 + 160 across.
      {"bottom corner", LauncherScreenPosition{{700, 0}, 1, 1}, QRectF(800, 30, 320, 120)},
      // On the top edge, pointing down: 60 + 30 + 20 below it.
      {"top edge", LauncherScreenPosition{{700, 900}, 0, -1}, QRectF(540, 730, 320, 120)},
      // High on the right edge: it would cross the panel, so it is pushed under the visible top.
      {"near the top", LauncherScreenPosition{{1300, 870}, -1, 0}, QRectF(860, 758, 320, 120)},
      // On the right edge of the second screen, pointing left: stays on that screen.
      {"right edge of the second screen", LauncherScreenPosition{{2464, 300}, -1, 0}, QRectF(2024, 240, 320, 120)},
      // A centre off every screen: the primary screen takes it.
      {"off screen", LauncherScreenPosition{{-5000, -5000}, 1, 1}, QRectF(0, 0, 320, 120)},
      {"no launcher: primary corner", std::nullopt, QRectF(1100, 20, 320, 120)},
  };
  // `what` names the failing row, since all the rows share one EXPECT.
  for (const Case &c : cases) {
    EXPECT_EQ(VeskToastPlacement::toastFrame(size, c.launcher, kScreens), c.frame) << c.what;
  }
}

// The sun opens its balls in its 200-point window, which reaches further from its centre than the
// toast's place beside it: the toast goes the least way to lie beside the window instead.
TEST(VeskToastPlacement, ClearOfTheSunsWindowSoNeitherCoversTheOther) {
  struct Case {
    std::string name;
    LauncherScreenPosition launcher;
    QRectF frame;
  };
  const QSizeF size(320, 120);
  // Each expected frame ends at the sun's window edge: 920 + 320 = 1240 is the window's left side,
  // and 558 + 120 = 678 its bottom. In "already clear" the usual place, from centre 40, starts at
  // 160, past the window's right edge at 150, so it is not moved.
  const std::vector<Case> cases{
      {"top-right corner: left of it", {{1400, 838}, -1, -1, QRectF(1240, 678, 200, 200)}, QRectF(920, 688, 320, 120)},
      {"left edge: right of it", {{40, 450}, 1, 0, QRectF(0, 350, 200, 200)}, QRectF(200, 390, 320, 120)},
      {"top edge: below it", {{700, 838}, 0, -1, QRectF(600, 678, 200, 200)}, QRectF(540, 558, 320, 120)},
      {"bottom-left corner: right of it", {{40, 40}, 1, 1, QRectF(0, 0, 200, 200)}, QRectF(200, 70, 320, 120)},
      {"already clear", {{40, 450}, 1, 0, QRectF(0, 350, 150, 200)}, QRectF(160, 390, 320, 120)},
  };
  test::forEachRow(cases, [&](const Case &c) {
    const QRectF frame = VeskToastPlacement::toastFrame(size, c.launcher, kScreens);
    EXPECT_EQ(frame, c.frame);
    // Beyond the table's numbers, each frame must avoid the sun's window and stay inside the
    // primary screen's visible frame.
    EXPECT_FALSE(frame.intersects(*c.launcher.frame));
    EXPECT_TRUE(kScreens[0].visibleFrame.contains(frame));
  });
  // No room beside it: where it was.
  EXPECT_EQ(VeskToastPlacement::clearOf(QRectF(100, 100, 300, 100), QRectF(0, 0, 200, 200), QRectF(0, 0, 400, 250)),
            QRectF(100, 100, 300, 100));
}

// The state machine only returns actions, so the test plays the timer and the animation itself.
// The 4-second timeout is scheduled only once the fade-in has ended, and a timeout while the
// pointer is inside does nothing until the pointer leaves.
TEST(VeskToastAutoHide, FadesOutFourSecondsAfterFadingInUnlessThePointerHoldsIt) {
  VeskToastAutoHide toast(true, true);
  EXPECT_EQ(toast.start(), (Actions{{Kind::FadeIn}}));
  EXPECT_EQ(toast.animationEnded(), (Actions{{Kind::ScheduleTimeout, 4.0}}));
  EXPECT_EQ(toast.pointerEntered(), Actions{});
  EXPECT_EQ(toast.timeoutExpired(), Actions{});   // the pointer rests on it
  EXPECT_EQ(toast.pointerLeft(), (Actions{{Kind::FadeOut, 1.0}}));
  // Moving back in while it fades brings it back, with no new wait.
  EXPECT_EQ(toast.pointerEntered(), (Actions{{Kind::FadeIn}}));
  EXPECT_EQ(toast.animationEnded(), Actions{});
  EXPECT_EQ(toast.pointerLeft(), (Actions{{Kind::FadeOut, 1.0}}));
  EXPECT_EQ(toast.animationEnded(), (Actions{{Kind::Close}}));
}

TEST(VeskToastAutoHide, StaysWithoutAutoHideOrItsControl) {
  // Each pair turns one of the two constructor flags off, as the binding names show; either one
  // off means no timeout and no fade on leaving.
  for (const auto &[control, autoHide] : std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}) {
    VeskToastAutoHide toast(control, autoHide);
    toast.start();
    toast.animationEnded();
    EXPECT_EQ(toast.timeoutExpired(), Actions{});
    toast.pointerEntered();
    EXPECT_EQ(toast.pointerLeft(), Actions{});
    // Dismissing still cancels any timeout and fades out faster, over 0.25 s instead of 1.0.
    EXPECT_EQ(toast.dismiss(), (Actions{{Kind::CancelTimeout}, {Kind::FadeOut, 0.25}}));
  }
}

TEST(VeskToastAutoHide, ADismissedToastDoesNotComeBack) {
  VeskToastAutoHide toast(true, true);
  toast.start();
  toast.animationEnded();
  toast.dismiss();
  // Once dismissed, the pointer cannot bring the toast back and a second dismiss adds nothing;
  // only the end of the fade, closing it, is left.
  EXPECT_EQ(toast.pointerEntered(), Actions{});
  EXPECT_EQ(toast.dismiss(), Actions{});
  EXPECT_EQ(toast.animationEnded(), (Actions{{Kind::Close}}));
}

TEST(VeskToastLink, WebLinksAndLocalFilesOnly) {
  test::TempHome home;
  const QString file = home.file("capture.png");
  // The file has to exist: the same name that has not been created (missing.png) is refused below.
  QFile(file).open(QIODevice::WriteOnly);
  EXPECT_TRUE(std::holds_alternative<VeskToastLink::OpenUrl>(VeskToastLink::decide("https://hostora.example/v/1")));
  EXPECT_TRUE(std::holds_alternative<VeskToastLink::OpenUrl>(VeskToastLink::decide("http://example.com")));
  EXPECT_TRUE(std::holds_alternative<VeskToastLink::OpenFile>(VeskToastLink::decide(file)));
  // Refused as well: a folder that exists (home.path()), a scheme other than http or https, a URL
  // with no host, a relative path and the empty string.
  for (const QString &refused : {QString("javascript:alert(1)"), QString("file:///etc/passwd"), QString("ftp://x/y"),
                                 QString("vesk-handler:run"), QString("https://"), QString("relative/path.png"),
                                 home.file("missing.png"), home.path(), QString()}) {
    EXPECT_TRUE(std::holds_alternative<VeskToastLink::Refuse>(VeskToastLink::decide(refused)))
        << refused.toStdString();
  }
  // decideWebOnly refuses even an existing local file that decide() opens.
  EXPECT_TRUE(std::holds_alternative<VeskToastLink::Refuse>(VeskToastLink::decideWebOnly(file)));
}

// Waits for the toast's fade-in to end.
bool fadedIn(const QPointer<VeskToast> &toast) {
  // The QPointer check comes first, because a toast replaced or closed meanwhile is deleted and
  // the pointer goes null.
  return test::waitUntil(
      [&] { return toast && toast->animationState() == VeskToastAutoHide::AnimationState::Idle; }, 2000);
}

class VeskToastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manager reads and writes its auto-hide default through this object. home is declared
    // before defaults, so its folder exists when the preferences file is set up.
    VeskToastManager::sharedManager().setDefaults(&defaults);
    DesktopOpener::setStandIn([this](const QUrl &url) {
      opened << url;
      return true;
    });
  }
  void TearDown() override {
    // The toast is closed while the defaults are still set, and the link opener is reset after.
    VeskToastManager::sharedManager().closeCurrentToast();
    VeskToastManager::sharedManager().setDefaults(nullptr);
    DesktopOpener::setStandIn({});
    EXPECT_TRUE(test::waitForQueuedCalls());   // let closed toasts go
  }

  test::TempHome home;
  UserDefaults defaults{home.file("prefs.plist")};
  QList<QUrl> opened;
};

TEST_F(VeskToastTest, ShowsFadesInAndReplacesTheCurrentOne) {
  auto first = VeskToast::displayToastWithTitle("Capture Saved",
                                                "Your capture has been saved and the file path is ready to be pasted.",
                                                "Open the file", home.file("x.png"), VeskToast::AutoHideControl::Shown,
                                                nullptr);
  ASSERT_TRUE(first);
  EXPECT_EQ(VeskToastManager::sharedManager().currentToast(), first.data());
  VeskToastWindow &window = first->toastWindow();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.objectName(), "VeskToastWindow");
  EXPECT_TRUE(window.showingAction());
  EXPECT_TRUE(window.showAutoHideControl());
  EXPECT_EQ(first->animationState(), VeskToastAutoHide::AnimationState::FadingIn);
  // fadedIn waits until the animation state is Idle, after which the window must be fully opaque.
  ASSERT_TRUE(fadedIn(first));
  EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);

  VeskToastManager::sharedManager().setCurrentToast(first);   // already current: nothing
  EXPECT_EQ(first->animationState(), VeskToastAutoHide::AnimationState::Idle);

  auto second = VeskToast::displayToastWithTitle("Share Failure", "Something broke.", {}, {},
                                                 VeskToast::AutoHideControl::Hidden, nullptr);
  ASSERT_TRUE(first);
  // Showing a second toast starts the first one's fade-out rather than closing it at once; the
  // manager then deletes it, which the QPointer shows by going null.
  EXPECT_EQ(first->animationState(), VeskToastAutoHide::AnimationState::FadingOut);
  EXPECT_FALSE(second->toastWindow().showingAction());   // no link without a target
  EXPECT_TRUE(test::waitUntil([&] { return first.isNull(); }, 2000));   // faded, closed and gone
  EXPECT_TRUE(second);
}

// Closed as a window manager closes it (the user's close), a toast that would stay until the next
// one goes at once, as OK ends it.
TEST_F(VeskToastTest, TheUsersCloseEndsTheToast) {
  auto toast = VeskToast::displayToastWithTitle("Share Failure", "Something broke.", {}, {},
                                                VeskToast::AutoHideControl::Hidden, nullptr);
  ASSERT_TRUE(toast);
  // The window is closed as a window manager would close it. With its auto-hide control hidden,
  // only a close or the next toast ends this toast.
  toast->toastWindow().performClose();
  EXPECT_TRUE(test::waitUntil([&] { return toast.isNull(); }, 2000));
  // Closing it also clears the manager's current toast.
  EXPECT_EQ(VeskToastManager::sharedManager().currentToast(), nullptr);
}

TEST_F(VeskToastTest, AutoHideFollowsTheDefaultAndTheCheckBoxWritesIt) {
  defaults.setBool(true, OvlUDAutoHideToasts);
  auto toast = VeskToast::displayToastWithTitle("Capture Copied", "Your capture is ready to be pasted.", {}, {},
                                                VeskToast::AutoHideControl::Shown, nullptr);
  auto *box = toast->toastWindow().findChild<QCheckBox *>();
  ASSERT_NE(box, nullptr);
  // The box starts from the stored default, and each click writes the new state back at once.
  EXPECT_TRUE(box->isChecked());
  box->click();
  EXPECT_FALSE(defaults.boolForKey(OvlUDAutoHideToasts));
  box->click();
  EXPECT_TRUE(defaults.boolForKey(OvlUDAutoHideToasts));
  // Four seconds after the fade-in it fades out over one second and goes (when exactly is
  // VeskToastAutoHide's; the limit leaves a loaded machine time to run the timers).
  EXPECT_TRUE(test::waitUntil([&] { return toast.isNull(); }, 4000 + 250 + 1000 + 10000));
}

TEST_F(VeskToastTest, LinkOpensOnlyWebLinksAndFilesThenDismisses) {
  struct Case {
    QString target;
    bool opens;
  };
  const QString file = home.file("capture.png");
  QFile(file).open(QIODevice::WriteOnly);
  const Case cases[] = {{"https://hostora.example/v/7", true},
                        {file, true},
                        {"javascript:alert(1)", false},
                        {"file:///etc/passwd", false}};
  test::forEachRow(cases, [&](const Case &c) {
    // Each row shows a new toast, which replaces the last one; `opened` is cleared so every row
    // counts only its own click.
    opened.clear();
    auto toast = VeskToast::displayToastWithTitle("Uploaded to Hostora", "Ready.", "View on Hostora", c.target,
                                                  VeskToast::AutoHideControl::Shown, nullptr);
    auto *link = toast->toastWindow().findChild<HyperlinkTextField *>();
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.target.toStdString();
    // The toast fades out after a click whether its target was opened or refused.
    EXPECT_EQ(toast->animationState(), VeskToastAutoHide::AnimationState::FadingOut);
  });
}

// A screen reader announces a toast as a notification, reads what it says and follows its link.
TEST_F(VeskToastTest, ItIsANotificationWhoseTextsAreReadAndWhoseLinkIsFollowed) {
  // Installed before the toast is shown, so the window and link are given the application's
  // accessibility interfaces.
  WidgetAccessibility::install();
  const QString file = home.file("capture.png");
  QFile(file).open(QIODevice::WriteOnly);
  auto toast = VeskToast::displayToastWithTitle("Capture Saved", "Your capture has been saved.", "Open the file",
                                                file, VeskToast::AutoHideControl::Shown, nullptr);
  ASSERT_TRUE(toast);
  QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&toast->toastWindow());
  EXPECT_EQ(window->role(), QAccessible::Notification);
  EXPECT_EQ(test::labelsHidingTheirText(), QStringList());
  auto *link = toast->toastWindow().findChild<HyperlinkTextField *>();
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->focusPolicy() & Qt::TabFocus);
  // Drops the link's cached interface, so the query on the next line builds a new one.
  QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(link)));
  QAccessibleInterface *face = QAccessible::queryAccessibleInterface(link);
  EXPECT_EQ(face->role(), QAccessible::Link);
  EXPECT_EQ(face->text(QAccessible::Name), "Open the file");
  face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(opened.size(), 1);
  EXPECT_EQ(toast->animationState(), VeskToastAutoHide::AnimationState::FadingOut);
}

TEST_F(VeskToastTest, AlertNeedsATitleAndAMessage) {
  // The message comes first and the title second: either one empty gives false.
  EXPECT_FALSE(VeskToast::showAlertMessage("", "Title"));
  EXPECT_FALSE(VeskToast::showAlertMessage("Message", ""));
  QString seen;
  // The timer fires inside the modal box's own event loop, 50 ms after it opens, and reads and
  // accepts the box.
  QTimer::singleShot(50, [&] {
    auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    ASSERT_NE(alert, nullptr);
    seen = alert->text() + "|" + alert->informativeText() + "|" + alert->buttons().value(0)->text();
    alert->accept();
  });
  EXPECT_TRUE(VeskToast::showAlertMessage("<b>Not bold</b>", "Update Required"));
  // The title becomes the box's text, the message its informative text, and its only button reads
  // OK.
  EXPECT_EQ(seen, "Update Required|<b>Not bold</b>|OK");
}

TEST_F(VeskToastTest, ShareFailuresBecomeAToastWithoutLinkOrAutoHide) {
  VeskToastSharePresenter presenter;
  presenter.displayFailureToast("Share Failure", "Something broke.");
  VeskToast *toast = VeskToastManager::sharedManager().currentToast();
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->toastWindow().title(), "Share Failure");
  EXPECT_EQ(toast->toastWindow().description(), "Something broke.");
  // A failure toast shows no auto-hide control and, with no target, no link.
  EXPECT_FALSE(toast->showAutoHideControl());
  EXPECT_FALSE(toast->toastWindow().showingAction());

  QString answered;
  QTimer::singleShot(50, [&] {
    auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    ASSERT_NE(alert, nullptr);
    answered = alert->text() + "|" + alert->informativeText();
    for (QAbstractButton *button : alert->buttons()) {
      // Clicking the Delete button ends the modal alert with that choice, which
      // runBatchDeleteAlert returns.
      if (button->text() == "Delete") button->click();
    }
  });
  EXPECT_EQ(presenter.runBatchDeleteAlert("Unable to delete one item", "Gone.  The item remains in your History."),
            ShareMonitorPresenter::BatchDeleteChoice::Delete);
  EXPECT_EQ(answered, "Unable to delete one item|Gone.  The item remains in your History.");
}

// The look, for a person to check (build folder, tests/screenshots).
TEST_F(VeskToastTest, RendersToPng) {
  // Relative paths: the images go to a screenshots folder under the working directory.
  QDir().mkpath("screenshots");
  auto success = VeskToast::displayToastWithTitle(
      "Uploaded to Hostora", "Your capture has been sent and the link is ready to be pasted.", "View on Hostora",
      "https://hostora.example/v/1", VeskToast::AutoHideControl::Shown, nullptr);
  ASSERT_TRUE(fadedIn(success));
  const QImage image = success->toastWindow().grab().toImage();
  EXPECT_TRUE(image.save("screenshots/VeskToast-Success.png"));
  // grab() renders at the device pixel ratio, so the image's size is the window's size times that
  // ratio.
  EXPECT_EQ(image.size(), success->toastWindow().size() * image.devicePixelRatio());
  // Corners are see-through; the middle is the panel.
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 200);

  auto failure = VeskToast::displayToastWithTitle(
      "Network is unavailable",
      "There was a problem connecting to the Internet.  Your capture was not uploaded but is in your History.", {},
      {}, VeskToast::AutoHideControl::Hidden, nullptr);
  ASSERT_TRUE(fadedIn(failure));
  EXPECT_TRUE(failure->toastWindow().grab().save("screenshots/VeskToast-Failure.png"));
  // A longer description makes the window taller, never wider.
  EXPECT_EQ(failure->toastWindow().width(), VeskToastWindow::kWidth);
}

}  // namespace
}  // namespace vesk
