// A large window whose drawing memory was readied (written here, read by the X server beforehand)
// shows its own pixels once shown, every one of them, also when the readying was ended early
// (the editor closed before it showed), and where the rule is broken and the window shown before
// the report (the program goes on in a release build: the showing waits for the workers). The
// tests let no broken rule pass otherwise: the server's reading must find Qt's segment of the
// store, else the report of it ends the test (RuleCheck).
#include "platform/RuleCheck.h"
#include "platform/X11Access.h"
#include "platform/X11ScreenGrabber.h"
#include "support/PixelSample.h"
#include "support/Wait.h"
#include "widgets/BackingStoreWarmUp.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace vesk {
namespace {

class PictureWindow : public QWidget {
 public:
  explicit PictureWindow(QImage picture) : mPicture(std::move(picture)) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(QRect(QPoint(0, 0), mPicture.size()));
  }

 protected:
  void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, mPicture); }

 private:
  QImage mPicture;
};

enum class Showing { AfterTheReport, EndedEarly, BeforeTheReport };

class BackingStoreWarmUpX11 : public ::testing::TestWithParam<Showing> {};

TEST_P(BackingStoreWarmUpX11, ShownWindowShowsItsOwnPixels) {
  const Showing showing = GetParam();
  const QByteArray strict = qgetenv("VESK_STRICT_RULES");
  if (showing == Showing::BeforeTheReport) {
    qunsetenv("VESK_STRICT_RULES");
    if (RuleCheck::strict()) {
      qputenv("VESK_STRICT_RULES", strict);
      GTEST_SKIP() << "a debug build ends at a broken rule";
    }
  }
  // Larger than the test screen: large enough for the server's reading ahead (16 MB).
  const QImage picture =
      test::noisyPicture(QSize(2200, 1920), 5).convertToFormat(QImage::Format_RGB32);
  PictureWindow window(picture);
  auto warmUp = std::make_unique<BackingStoreWarmUp>(window);
  if (showing == Showing::AfterTheReport) {
    QObject context;
    bool done = false;
    warmUp->whenDone(context, [&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
  }
  if (showing != Showing::BeforeTheReport) warmUp.reset();
  window.show();
  if (showing == Showing::BeforeTheReport) qputenv("VESK_STRICT_RULES", strict);
  ASSERT_TRUE(test::waitUntilExposed(window));

  const auto display = X11Access::display();
  ASSERT_TRUE(display.has_value());
  X11ScreenGrabber grabber(*display);
  const QRect visible =
      QRect(QPoint(), picture.size()).intersected(QGuiApplication::primaryScreen()->geometry());
  QImage shown;
  EXPECT_TRUE(test::waitUntil([&] {
    shown = grabber.grab(visible).value_or(QImage()).convertToFormat(QImage::Format_RGB32);
    return shown == picture.copy(visible);
  })) << "first pixel shown " << std::hex << shown.pixel(0, 0) << ", drawn "
      << picture.pixel(0, 0);
}

INSTANTIATE_TEST_SUITE_P(Readying, BackingStoreWarmUpX11,
                         ::testing::Values(Showing::AfterTheReport, Showing::EndedEarly,
                                           Showing::BeforeTheReport),
                         [](const auto &info) {
                           switch (info.param) {
                             case Showing::AfterTheReport: return "Done";
                             case Showing::EndedEarly: return "EndedEarly";
                             case Showing::BeforeTheReport: return "ShownBeforeTheReport";
                           }
                           return "";
                         });

}  // namespace
}  // namespace vesk
