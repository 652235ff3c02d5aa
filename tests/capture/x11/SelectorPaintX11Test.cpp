// The selector's view on a real X server: its window paints the grey straight into the backing
// store, a grab into a pixmap goes through a grey copy; both must show the same pixels, at the
// first showing and after a partial repaint.
#include "capture/CGRegionSelectorView.h"
#include "capture/FrozenScreen.h"
#include "platform/X11Access.h"
#include "platform/X11ScreenGrabber.h"
#include "support/PixelSample.h"
#include "support/Wait.h"

#include <QWindow>
#include <gtest/gtest.h>

namespace vesk {
namespace {

class SelectorPaint : public ::testing::Test {
 protected:
  const QRect mWhere{20, 30, 320, 200};
  QImage mPicture = test::noisyPicture(mWhere.size());
  CGRegionSelectorView mView;

  void SetUp() override {
    mView.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    mView.setGeometry(mWhere);
    mView.setFullScreenImage(mPicture);
  }

  // What the X server shows where the window is.
  QImage onScreen() {
    const auto display = X11Access::display();
    if (!display) return {};
    X11ScreenGrabber grabber(*display);
    return grabber.grab(mWhere).value_or(QImage());
  }

  // The window on the server equals the view painted into a pixmap, pixel for pixel.
  bool serverShowsThePaintedView() {
    const QImage painted = mView.grab().toImage().convertToFormat(QImage::Format_RGB32);
    return test::waitFor([&] { return onScreen() == painted; }, 5000);
  }

  QRgb grey(QPoint at) const {
    const int level = qGray(mPicture.pixel(at)) / 2;
    return qRgb(level, level, level);
  }
};

TEST_F(SelectorPaint, TheWindowShowsGreyAroundTheSelectionInColourAndMatchesAGrab) {
  RegionSelectionModel::ViewState state;
  state.showCrosshair = false;
  state.selection = QRectF(100, 50, 80, 60);  // y up: rows 90 to 149 from the top
  mView.setState(state);
  mView.show();
  ASSERT_TRUE(
      test::waitUntil([&] { return mView.windowHandle() && mView.windowHandle()->isExposed(); }));
  ASSERT_TRUE(serverShowsThePaintedView());

  const QImage shown = onScreen();
  for (const QPoint at : {QPoint(0, 0), QPoint(319, 199), QPoint(95, 120), QPoint(200, 10)})
    EXPECT_EQ(shown.pixel(at), grey(at)) << at.x() << "," << at.y();
  EXPECT_EQ(shown.pixel(140, 120), mPicture.pixel(140, 120));

  // A moved selection repaints only what changed, straight into the window's memory again.
  state.selection = QRectF(10, 120, 50, 40);
  mView.setState(state);
  ASSERT_TRUE(serverShowsThePaintedView());
  const QImage moved = onScreen();
  EXPECT_EQ(moved.pixel(140, 120), grey(QPoint(140, 120)));
  EXPECT_EQ(moved.pixel(30, 60), mPicture.pixel(30, 60));
}

}  // namespace
}  // namespace vesk
