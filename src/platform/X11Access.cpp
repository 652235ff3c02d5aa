/*
 * Reaches the X server through the X11 native interface of the running QGuiApplication. Each
 * accessor returns an error text instead of a value when there is no GUI application or the
 * platform is not xcb. display() installs the error handler each time it hands out Qt's display.
 * openDisplay opens a connection of its own, installs the handler first and registers the
 * connection with X11ConnectionLoss, and X11DisplayCloser closes it and drops that registration.
 * modifierMasks reads which Mod bits the current keymap gives to Alt, Super, NumLock and
 * ScrollLock.
 */
#include "platform/X11Access.h"

#include "platform/X11ConnectionLoss.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace vesk {

void X11DisplayCloser::operator()(Display *display) const {
  if (display != nullptr) {
    XCloseDisplay(display);
    // The closed pointer is used only as a key to remove from the watched set.
    X11ConnectionLoss::forget(display);
  }
}

namespace X11Access {

namespace {

QNativeInterface::QX11Application *x11Application() {
  // qobject_cast gives null for a plain QCoreApplication or none at all, so callers get null
  // instead of a crash.
  auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
  return app != nullptr ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

QString unavailableReason() {
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr) {
    return QStringLiteral("X11 is not available: no GUI application exists yet");
  }
  return QStringLiteral("X11 is not available: the window system is \"%1\", not X11 (xcb)")
      .arg(QGuiApplication::platformName());
}

}  // namespace

bool isAvailable() {
  auto *x11 = x11Application();
  return x11 != nullptr && x11->display() != nullptr;
}

std::expected<Display *, QString> display() {
  auto *x11 = x11Application();
  if (x11 == nullptr || x11->display() == nullptr) {
    return std::unexpected(unavailableReason());
  }
  // Installed before the display is returned, so errors from the caller's requests reach our
  // handler.
  installErrorHandler();
  return x11->display();
}

std::expected<xcb_connection_t *, QString> xcbConnection() {
  auto *x11 = x11Application();
  if (x11 == nullptr || x11->connection() == nullptr) return std::unexpected(unavailableReason());
  return x11->connection();
}

std::expected<unsigned long, QString> rootWindow() {
  auto dpy = display();
  if (!dpy) {
    return std::unexpected(dpy.error());
  }
  return DefaultRootWindow(*dpy);
}

std::expected<X11DisplayPtr, QString> openDisplayOfQt() {
  const auto qtDisplay = display();
  if (!qtDisplay) return std::unexpected(qtDisplay.error());
  // DisplayString names the server Qt is connected to, so the new connection goes there even if
  // $DISPLAY has changed since.
  return openDisplay(QByteArray(DisplayString(*qtDisplay)));
}

std::expected<int, QString> defaultScreen() {
  auto dpy = display();
  if (!dpy) {
    return std::unexpected(dpy.error());
  }
  return DefaultScreen(*dpy);
}

std::expected<X11DisplayPtr, QString> openDisplay(const QByteArray &name) {
  installErrorHandler();
  // A null name makes Xlib use $DISPLAY, which the error text then shows.
  X11DisplayPtr dpy(XOpenDisplay(name.isEmpty() ? nullptr : name.constData()));
  if (!dpy) {
    const QByteArray shown = name.isEmpty() ? qgetenv("DISPLAY") : name;
    return std::unexpected(
        QStringLiteral("Cannot connect to the X server \"%1\"").arg(QString::fromLocal8Bit(shown)));
  }
  // Watched, a lost connection makes the failing call return instead of ending the process.
  X11ConnectionLoss::watch(dpy.get());
  return dpy;
}

X11ModifierMasks modifierMasks(Display *display) {
  X11ModifierMasks masks;
  XModifierKeymap *map = XGetModifierMapping(display);
  if (map == nullptr) {
    // Without a map, the struct's defaults stand: Alt on Mod1, Super on Mod4, NumLock on Mod2.
    return masks;
  }
  std::uint16_t alt = 0;
  std::uint16_t super = 0;
  std::uint16_t numLock = 0;
  std::uint16_t scrollLock = 0;
  // Mod1..Mod5 only: Shift, Lock and Control are fixed by the protocol.
  for (int modifier = Mod1MapIndex; modifier <= Mod5MapIndex; ++modifier) {
    // Mod1MapIndex is 3, so the bits run from 0x08 for Mod1 to 0x80 for Mod5.
    const auto bit = static_cast<std::uint16_t>(1u << modifier);
    for (int i = 0; i < map->max_keypermod; ++i) {
      // The map holds one row of max_keypermod keycodes per modifier, and unused slots are 0.
      const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
      if (code == 0) {
        continue;
      }
      switch (XkbKeycodeToKeysym(display, code, 0, 0)) {
        case XK_Alt_L:
        case XK_Alt_R:
          // The first modifier found wins: with Alt_L on Mod1 and Alt_R on Mod5, alt stays 0x08
          // because the loop goes upwards.
          alt = alt != 0 ? alt : bit;
          break;
        case XK_Super_L:
        case XK_Super_R:
          super = super != 0 ? super : bit;
          break;
        case XK_Num_Lock:
          numLock = numLock != 0 ? numLock : bit;
          break;
        case XK_Scroll_Lock:
          scrollLock = scrollLock != 0 ? scrollLock : bit;
          break;
        default:
          break;
      }
    }
  }
  XFreeModifiermap(map);
  // Alt and Super keep their default bits when the map does not name them, unlike the lock keys.
  if (alt != 0) {
    masks.alt = alt;
  }
  if (super != 0) {
    masks.super = super;
  }
  // A lock key missing from the map has no bit to ignore.
  masks.numLock = numLock;
  masks.scrollLock = scrollLock;
  return masks;
}

}  // namespace X11Access
}  // namespace vesk
