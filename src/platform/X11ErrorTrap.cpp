#include "platform/X11ErrorTrap.h"

#include <QLoggingCategory>

#include <X11/Xlib.h>

namespace vesk {

namespace {

Q_LOGGING_CATEGORY(lcX11, "vesk.x11")

thread_local X11ErrorTrap *tInnermostTrap = nullptr;

}  // namespace

// Runs inside Xlib's error callback: hands the error to the innermost trap of its display, or logs
// it. Returning (never exiting) is what keeps a refused request from ending the program.
struct X11ErrorDispatch {
  static int handle(Display *display, XErrorEvent *event) {
    char description[256] = {};
    XGetErrorText(display, event->error_code, description, sizeof description);
    X11Error error{.errorCode = event->error_code,
                   .requestCode = event->request_code,
                   .minorCode = event->minor_code,
                   .resourceId = event->resourceid,
                   .serial = event->serial,
                   .text = QString::fromLocal8Bit(description)};
    for (X11ErrorTrap *trap = tInnermostTrap; trap != nullptr; trap = trap->mOuter) {
      if (trap->mDisplay == display && event->serial >= trap->mFirstSerial) {
        if (!trap->mError) {
          trap->mError = std::move(error);
        }
        return 0;
      }
    }
    qCWarning(lcX11, "X error outside a trap: %s (request %d.%d, resource 0x%lx)",
              qPrintable(error.text), error.requestCode, error.minorCode, error.resourceId);
    return 0;
  }
};

X11ErrorTrap::X11ErrorTrap(Display *display) : mDisplay(display), mOuter(tInnermostTrap) {
  X11Access::installErrorHandler();
  mFirstSerial = NextRequest(display);
  tInnermostTrap = this;
}

X11ErrorTrap::~X11ErrorTrap() {
  // Errors of requests still in flight must arrive while the trap can take them.
  XSync(mDisplay, False);
  tInnermostTrap = mOuter;
}

std::optional<X11Error> X11ErrorTrap::check() {
  XSync(mDisplay, False);
  std::optional<X11Error> error = std::move(mError);
  mError.reset();
  mFirstSerial = NextRequest(mDisplay);
  return error;
}

void X11Access::installErrorHandler() {
  XSetErrorHandler(&X11ErrorDispatch::handle);
}

}  // namespace vesk
