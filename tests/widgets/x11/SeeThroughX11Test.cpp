#include "FakeCompositor.h"
#include "platform/ScreenGeometry.h"
#include "widgets/BlackWindow.h"
#include "widgets/MAAttachedWindow.h"
#include "support/Wait.h"
#include "widgets/SeeThrough.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace vesk {
namespace {

using test::FakeCompositor;

const QColor kBackdrop(0, 160, 0);

// A plain green window under the see-through ones, so the screen shows whether their clear parts
// let it through (a bare Xvfb has no compositing manager).
class SeeThroughX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    backdrop.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    QPalette pal = backdrop.palette();
    pal.setColor(QPalette::Window, kBackdrop);
    backdrop.setPalette(pal);
    backdrop.setAutoFillBackground(true);
    backdrop.setGeometry(0, 0, 700, 500);
    backdrop.show();
    ASSERT_TRUE(test::waitUntilExposed(backdrop));
  }

  // What the X server shows at a point of `window` (Qt coordinates in the window).
  static QColor onScreen(const QWidget &window, QPoint point) {
    const QPoint global = window.geometry().topLeft() + point;
    const QImage pixel =
        QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage();
    return pixel.isNull() ? QColor() : pixel.pixelColor(0, 0);
  }

  static void showAndSettle(QWidget &window) {
    window.show();
    ASSERT_TRUE(test::waitUntilExposed(window));
  }

  QWidget backdrop;
};

bool near(const QColor &a, const QColor &b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

bool dark(const QColor &c) { return c.isValid() && c.red() < 70 && c.green() < 70 && c.blue() < 70; }

// Y-up global point whose Qt position is (x, y).
QPointF yUpPoint(double x, double y) { return ScreenGeometry::qtToYUp(QPointF(x, y)); }

std::unique_ptr<BorderlessWindow> attachedWindow() {
  auto *view = new QWidget;
  view->resize(100, 50);
  return std::make_unique<MAAttachedWindow>(*view, yUpPoint(300, 200), nullptr, AttachedSide::Below, 0);
}

std::unique_ptr<BorderlessWindow> blackWindow() {
  const QPointF origin = yUpPoint(100, 320);  // bottom-left corner
  return std::make_unique<BlackWindow>(QRectF(origin, QSizeF(200, 120)));
}

struct Kind {
  const char *name;
  std::function<std::unique_ptr<BorderlessWindow>()> make;
  QPoint painted;  // in the window, Qt coordinates
  QPoint clear;
};

class SeeThroughX11Kinds : public SeeThroughX11, public ::testing::WithParamInterface<Kind> {};

TEST_P(SeeThroughX11Kinds, WithoutACompositorClearPartsShowWhatLiesBelow) {
  const Kind &kind = GetParam();
  const auto window = kind.make();
  showAndSettle(*window);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(window->seeThroughMode(), SeeThroughMode::ShapeClipped);
  // The first paint has reached the server.
  EXPECT_TRUE(test::waitFor([&] { return dark(onScreen(*window, kind.painted)); }))
      << kind.name << ": " << qPrintable(onScreen(*window, kind.painted).name());
  const QColor clear = onScreen(*window, kind.clear);
  EXPECT_TRUE(near(clear, kBackdrop, 8)) << kind.name << ": " << qPrintable(clear.name());

  // A level change makes a new native window, which keeps the shape: checked once that window is
  // on the screen and painted.
  window->setLevel(BorderlessWindow::Level::Status);
  ASSERT_TRUE(window->isVisible());
  ASSERT_TRUE(test::waitUntilExposed(*window));
  EXPECT_TRUE(test::waitFor([&] { return dark(onScreen(*window, kind.painted)); })) << kind.name;
  EXPECT_TRUE(near(onScreen(*window, kind.clear), kBackdrop, 8)) << kind.name;
}

TEST_P(SeeThroughX11Kinds, WithACompositorTheWindowIsNotClipped) {
  const Kind &kind = GetParam();
  FakeCompositor compositor;
  ASSERT_TRUE(compositor.ok());
  const auto window = kind.make();
  showAndSettle(*window);
  EXPECT_EQ(window->seeThroughMode(), SeeThroughMode::Translucent);
  EXPECT_TRUE(window->mask().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SeeThroughX11Kinds,
    ::testing::Values(Kind{"attached window", attachedWindow, QPoint(52, 44), QPoint(5, 5)},
                      Kind{"black window", blackWindow, QPoint(100, 60), QPoint(1, 1)}));

}  // namespace
}  // namespace vesk
