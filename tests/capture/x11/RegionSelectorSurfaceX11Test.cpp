// The region selector's windows on a real X server, drawn through their shared-memory surfaces:
// the server shows each display frozen, grey around the selection and in colour inside it, the
// same pixels as the view painted into a pixmap, from the first showing on; nothing of the
// capture stays in the surfaces once the selection is over.
#include "SelectorKeptMemory.h"
#include "capture/CGRegionSelectorView.h"
#include "capture/RegionSelector.h"
#include "platform/X11Access.h"
#include "platform/X11ScreenGrabber.h"
#include "platform/X11SharedSurface.h"
#include "support/PixelSample.h"
#include "support/Wait.h"
#include "widgets/BorderlessWindow.h"

#include <QCursor>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

namespace vesk {
namespace {

QImage onScreen(const QRect &where) {
  X11ScreenGrabber grabber(*X11Access::display());
  return grabber.grab(where).value_or(QImage());
}

TEST(RegionSelectorSurface, TheServerShowsTheFrozenDisplayGreyAroundTheSelectionInColourInside) {
  RegionSelector selector;
  ASSERT_FALSE(selector.fullScreenViews().empty());
  CGRegionSelectorView &view = *selector.fullScreenViews().front();
  BorderlessWindow &window = *selector.windows().front();
  ASSERT_NE(view.surface(), nullptr) << "the server offers shared memory, yet no surface";
  // The warm-up has come: the memory it readies for the pictures is kept, and its steps that ready
  // the surfaces run with the events below, before the selection.
  ASSERT_TRUE(test::waitFor([&] { return test::landsInKeptMemory(selector); }));

  // Something to freeze: a noisy picture on the display, gone again before the selector shows.
  const QRect pictureRect(40, 30, 300, 200);
  const QImage picture = test::noisyPicture(pictureRect.size(), 5);
  QLabel shown;
  shown.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
  shown.setPixmap(QPixmap::fromImage(picture));
  shown.setGeometry(pictureRect);
  shown.show();
  ASSERT_TRUE(test::waitFor([&] { return onScreen(pictureRect) == picture; }));
  selector.captureScreenImages();
  shown.hide();

  const QRect screen = window.geometry();
  QCursor::setPos(screen.bottomRight() - QPoint(5, 5));  // its crosshair and label far away
  const double height = screen.height();
  // y up: rows 60 to 139 from the display's top, columns 100 to 219.
  selector.setRectCurrentSelection(QRectF(100, height - 140, 120, 80));
  selector.startSelecting(RegionSelectionModel::Start::KeepSelection);
  const auto painted = [&] { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); };
  ASSERT_TRUE(test::waitFor([&] { return onScreen(screen) == painted(); }))
      << "the server does not show what the view paints";

  const QImage frozen = onScreen(screen);
  const auto grey = [&](QPoint at) {
    const int level = qGray(picture.pixel(at - pictureRect.topLeft())) / 2;
    return qRgb(level, level, level);
  };
  for (const QPoint at : {QPoint(50, 40), QPoint(330, 220), QPoint(90, 100), QPoint(230, 100)})
    EXPECT_EQ(frozen.pixel(at), grey(at)) << at.x() << "," << at.y();
  for (const QPoint at : {QPoint(110, 70), QPoint(210, 130)})
    EXPECT_EQ(frozen.pixel(at), picture.pixel(at - pictureRect.topLeft()))
        << at.x() << "," << at.y();

  selector.endSelecting();
  selector.dumpCachedData();
  const QImage &left = view.surface()->image();
  bool wiped = true;
  for (int y = 0; y < left.height() && wiped; y += 7)
    for (int x = 0; x < left.width() && wiped; x += 7) wiped = (left.pixel(x, y) & 0xffffff) == 0;
  EXPECT_TRUE(wiped) << "the capture stayed in the surface after the selection";
}

}  // namespace
}  // namespace vesk
