// An upload of the built program to the loopback fake of the hosting service, stalled in the middle
// of its data: the upload window's cancel button, clicked with the pointer, stops it; a quit ends
// it at once. The account is signed in through the first start's account window, as a user would.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QUuid>
#include <functional>

#include "sharing/PasswordKeeper.h"
#include "support/SanitizerSkips.h"
#include "support/Wait.h"
#include "support/hosting/HostoraTestBed.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::FakeFault;
using vesk::test::HostoraTestBed;
using vesk::test::waitFor;

class UploadProgram : public vesk::test::VeskDriver {
 protected:
  void SetUp() override {
    if (vesk::test::kThreadSanitizer) GTEST_SKIP() << vesk::test::kNoSystemNameLookup;
    email = QStringLiteral("upload-%1@example.com")
                .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).left(8));
    bed.fake.addUser("uploader", email, "upload-secret-3");
    writePrefs(bed.programPreferences());
  }

  void TearDown() override {
    VeskDriver::TearDown();
    vesk::PasswordKeeper::deleteKeychainItemFor(
        vesk::PasswordKeeper::generateKeychainIdentifier({}, email, "Hostora"));
  }

  // The first start, signed in to the fake's account, which its Hostora button then shares to.
  void startSignedIn() {
    launch(vesk);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForControl("Skip")) << "no introduction";
    ASSERT_EQ(atspi({"press", "Skip"}), 0);
    ASSERT_TRUE(waitForControl("Sign In"));
    ASSERT_EQ(atspi({"press", "Sign In"}), 0);
    ASSERT_TRUE(waitForControl("Login"));
    ASSERT_EQ(atspi({"set", "Email", email}), 0);
    ASSERT_EQ(atspi({"set", "Password", "upload-secret-3"}), 0);
    ASSERT_EQ(atspi({"press", "Login"}), 0);
    ASSERT_TRUE(logged("Set-up finished"));
  }

  // A capture shared with the Hostora button while the service takes its data and never answers:
  // returns once the first chunk is at the service. The button is pressed as `press` does, by
  // default as a screen reader does.
  void shareIntoAStalledUpload(const std::function<void()> &press = {}) {
    FakeFault stall;
    stall.method = QStringLiteral("Hostora.Upload.AppendData");
    stall.kind = FakeFault::Kind::Stall;
    stall.stallMs = 120'000;
    bed.fake.injectFault(stall);
    captureIntoEditor("Share via Hostora");
    ASSERT_FALSE(HasFatalFailure());
    if (press) {
      press();
    } else {
      ASSERT_EQ(atspi({"press", "Share via Hostora"}), 0);
    }
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(
        waitFor([&] { return !bed.fake.requestsFor("Hostora.Upload.AppendData").empty(); }, 30000))
        << log().constData();
  }

  HostoraTestBed bed;
  QString email;
};

// The cancel button of the upload window stops the upload: "Upload Cancelled", no link, and the
// half-uploaded set is deleted at the service. Clicked at the edge of its round icon.
TEST_F(UploadProgram, CancelInTheUploadWindowStopsAStalledUpload) {
  startSignedIn();
  ASSERT_FALSE(HasFatalFailure());
  QGuiApplication::clipboard()->clear();
  shareIntoAStalledUpload();
  ASSERT_FALSE(HasFatalFailure());

  const QRect window = uploadWindow();
  ASSERT_FALSE(window.isEmpty()) << "no upload window";
  keepScreenshot(window.adjusted(-10, -10, 10, 10), "UploadProgram-UploadWindow.png");
  // Not shared from the keys: the window floats without taking them.
  EXPECT_NE(focusedControl(), "Cancel upload");
  // The icon's circle: centre (267, 30) from the window's top-left, radius 7. Its right edge.
  const QPoint edge = window.topLeft() + QPoint(267 + 6, 30);
  ASSERT_EQ(
      xdotool({"mousemove", QString::number(edge.x()), QString::number(edge.y()), "click", "1"}),
      0);
  ASSERT_EQ(atspi({"press", "Stop upload"}), 0) << "no \"Stop Upload\" question";

  ASSERT_EQ(atspi({"wait", "Upload Cancelled", "30"}), 0) << log().constData();
  EXPECT_TRUE(waitFor([&] { return bed.fake.mediaSets().empty(); }, 15000))
      << "the half-uploaded set stays at the service";
  EXPECT_FALSE(QGuiApplication::clipboard()->text().contains("hostora.test"))
      << QGuiApplication::clipboard()->text().toStdString();
}

// Shared from the keys (Tab from the canvas to the share row, Return), the upload window takes the
// keys on its cancel button: Return asks "Stop Upload", and Return again (its Stop upload) stops
// the upload, nothing left at the service.
TEST_F(UploadProgram, TheKeysStopAnUploadTheyStarted) {
  startSignedIn();
  ASSERT_FALSE(HasFatalFailure());
  shareIntoAStalledUpload([&] {
    for (int i = 0; i < 25 && focusedControl() != "Share via Hostora"; ++i) {
      const QString from = focusedControl();
      xdotool({"key", "Tab"});
      waitFor([&] { return focusedControl() != from; }, 5000);
    }
    ASSERT_EQ(focusedControl(), "Share via Hostora");
    xdotool({"key", "Return"});
  });
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return focusedControl() == "Cancel upload"; }))
      << "the focus is on " << focusedControl().toStdString();
  const QRect window = windowFrame("Upload Status");
  ASSERT_FALSE(window.isEmpty()) << "no upload window";
  keepScreenshot(window.adjusted(-10, -10, 10, 10), "UploadProgram-UploadWindow-keys.png");
  xdotool({"key", "Return"});
  ASSERT_EQ(atspi({"wait", "Stop upload"}), 0) << "no \"Stop Upload\" question";
  xdotool({"key", "Return"});
  ASSERT_EQ(atspi({"wait", "Upload Cancelled", "30"}), 0) << log().constData();
  EXPECT_TRUE(waitFor([&] { return bed.fake.mediaSets().empty(); }, 15000))
      << "the half-uploaded set stays at the service";
}

// A quit during an upload ends the transfer at once, removes the half-uploaded set and says so in
// the log; the program does not linger on, invisible, waiting for the service.
TEST_F(UploadProgram, QuitDuringAStalledUploadEndsItAtOnce) {
  startSignedIn();
  ASSERT_FALSE(HasFatalFailure());
  shareIntoAStalledUpload();
  ASSERT_FALSE(HasFatalFailure());

  QElapsedTimer quitting;
  quitting.start();
  vesk.terminate();
  ASSERT_TRUE(vesk.waitForFinished(vesk::test::scaledMs(30000))) << "the program hung";
  const qint64 took = quitting.elapsed();
  EXPECT_EQ(vesk.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(vesk.exitCode(), 0);
  EXPECT_LT(took, vesk::test::scaledMs(5000)) << "the quit waited for the stalled service";
  EXPECT_TRUE(bed.fake.mediaSets().empty()) << "the half-uploaded set stays at the service";
  EXPECT_TRUE(log().contains("Quit during an upload")) << log().constData();
}

}  // namespace
