/*
 * Takes the compositing-manager selection of the default screen of Qt's display on a second X
 * connection, owned through an unmapped 1×1 window; ok() stays false when either display cannot be
 * had.
 */
#include "FakeCompositor.h"

#include "platform/X11Access.h"

#include <QByteArray>

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>

namespace vesk::test {

struct FakeCompositor::State {
  X11DisplayPtr display;
  Window window = 0;
};

FakeCompositor::FakeCompositor() {
  auto qtDisplay = X11Access::display();
  if (!qtDisplay) return;
  mScreen = DefaultScreen(*qtDisplay);
  auto opened = X11Access::openDisplay();
  if (!opened) return;
  auto state = std::make_unique<State>();
  state->display = std::move(*opened);
  Display *d = state->display.get();
  state->window = XCreateSimpleWindow(d, RootWindow(d, mScreen), 0, 0, 1, 1, 0, 0, 0);
  const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(mScreen);
  XSetSelectionOwner(d, XInternAtom(d, name.constData(), False), state->window, CurrentTime);
  // Flushes the ownership to the server before the constructor returns.
  XSync(d, False);
  mState = std::move(state);
}

// Destroying the owning window releases the selection; the sync makes that take effect before the
// destructor returns.
FakeCompositor::~FakeCompositor() {
  if (!mState) return;
  XDestroyWindow(mState->display.get(), mState->window);
  XSync(mState->display.get(), False);
}

}  // namespace vesk::test
