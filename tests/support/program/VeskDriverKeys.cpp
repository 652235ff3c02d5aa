// Keys typed through XTest the moment a test wants them, and the window that takes them.
#include "VeskDriver.h"

#include <QStringList>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

namespace vesk::test {
namespace {

int ignoreGoneWindow(Display *, XErrorEvent *) { return 0; }

}  // namespace

void VeskDriver::pressKeys(const QString &keys) {
  ASSERT_TRUE(openDisplay());
  std::vector<KeyCode> codes;
  for (const QString &name : keys.split('+')) {
    const QString lower = name.toLower();
    const KeySym sym = lower == "ctrl"    ? XK_Control_L
                       : lower == "shift" ? XK_Shift_L
                       : lower == "alt"   ? XK_Alt_L
                                          : XStringToKeysym(name.toLatin1().constData());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    ASSERT_NE(code, 0) << "no key " << name.toStdString();
    codes.push_back(code);
  }
  for (const KeyCode code : codes) XTestFakeKeyEvent(display, code, True, CurrentTime);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code)
    XTestFakeKeyEvent(display, *code, False, CurrentTime);
  XSync(display, False);
}

QString VeskDriver::focusedWindowTitle() {
  if (!openDisplay()) return {};
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus == None || focus == PointerRoot) return {};
  // The window may go between the questions (a closing panel): that is no focused window, not an
  // error that ends the test program.
  XSync(display, False);
  const auto previous = XSetErrorHandler(ignoreGoneWindow);
  XWindowAttributes attributes{};
  char *name = nullptr;
  QString title;
  if (XGetWindowAttributes(display, focus, &attributes) && attributes.map_state == IsViewable &&
      XFetchName(display, focus, &name) && name)
    title = QString::fromLocal8Bit(name);
  if (name) XFree(name);
  XSync(display, False);
  XSetErrorHandler(previous);
  return title;
}

}  // namespace vesk::test
