// Which windows the server is asked to keep whole: the other programs' top-level windows, those
// mapped before and after the start, but never the program's own, nor a window manager's frame
// around one of them (redirected, each would cost the server a new picture at every map).
#include "platform/X11Access.h"
#include "platform/X11RetainedContents.h"
#include "support/Wait.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace vesk {
namespace {

TEST(X11RetainedContents, KeepsTheOtherProgramsWindowsButNotOursNorTheirFrames) {
  X11DisplayPtr other = *X11Access::openDisplay();
  Display *dpy = other.get();
  const Window root = DefaultRootWindow(dpy);
  const Window early = XCreateSimpleWindow(dpy, root, 0, 0, 200, 100, 0, 0, 0);
  XMapWindow(dpy, early);
  XSync(dpy, False);

  auto retained = X11RetainedContents::start();
  ASSERT_TRUE(retained) << qPrintable(retained.error());

  QWidget ours;
  ours.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  ours.setGeometry(300, 300, 200, 100);
  ours.show();
  ASSERT_TRUE(test::waitUntilExposed(ours));
  QWidget framed;
  framed.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  framed.setGeometry(600, 300, 200, 100);
  framed.winId();
  // A reparenting window manager's frame around one of ours, mapped with it inside.
  const Window frame = XCreateSimpleWindow(dpy, root, 600, 280, 200, 120, 0, 0, 0);
  XReparentWindow(dpy, framed.winId(), frame, 0, 20);
  XMapWindow(dpy, framed.winId());
  XMapWindow(dpy, frame);
  // Mapped last: once it is taken in, every map before it has been seen.
  const Window late = XCreateSimpleWindow(dpy, root, 0, 500, 200, 100, 0, 0, 0);
  XMapWindow(dpy, late);
  XSync(dpy, False);
  ASSERT_TRUE(test::waitUntil([&] {
    (*retained)->catchUp();
    return (*retained)->keeps(late);
  })) << "a window mapped after the start was not taken in";

  EXPECT_TRUE((*retained)->keeps(early)) << "a window mapped before the start";
  EXPECT_FALSE((*retained)->keeps(ours.winId())) << "the program's own window";
  EXPECT_FALSE((*retained)->keeps(frame)) << "a frame around the program's own window";
}

}  // namespace
}  // namespace vesk
