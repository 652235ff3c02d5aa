#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

// Xlib's own spelling, so this header can name a display without pulling in Xlib's macros.
typedef struct _XDisplay Display;
typedef struct xcb_connection_t xcb_connection_t;

namespace vesk {

// Modifier bits (X11 state masks) that the keyboard map assigns to the keys our hot keys use.
// Alt, Super, NumLock and ScrollLock move between Mod1..Mod5 with the keymap; Shift, Lock and
// Control never do.
struct X11ModifierMasks {
  std::uint16_t alt = 0x08;       // Mod1
  std::uint16_t super = 0x40;     // Mod4
  std::uint16_t numLock = 0x10;   // Mod2
  std::uint16_t scrollLock = 0;   // rarely mapped at all
};

// What an Xlib request was refused with.
struct X11Error {
  int errorCode = 0;
  int requestCode = 0;
  int minorCode = 0;
  unsigned long resourceId = 0;
  unsigned long serial = 0;
  QString text;  // Xlib's description, such as "BadAccess (attempt to access private resource denied)"
};

struct X11DisplayCloser {
  void operator()(Display *display) const;
};
using X11DisplayPtr = std::unique_ptr<Display, X11DisplayCloser>;

// Access to the X server through Qt's own connection. Key grabs and window queries must use this
// connection: events for a grab made on another connection never reach Qt's event loop.
namespace X11Access {

// True when the application runs on Qt's xcb platform with an Xlib display.
bool isAvailable();

// Qt's Xlib display; an error (never a crash) on another platform or before QGuiApplication.
std::expected<Display *, QString> display();

// The xcb connection under Qt's display, which Qt makes its own resources through.
std::expected<xcb_connection_t *, QString> xcbConnection();

// The root window of Qt's default screen, and that screen's number.
std::expected<unsigned long, QString> rootWindow();
std::expected<int, QString> defaultScreen();

// A separate connection (for peers in tests, or work off the GUI thread). `name` empty: $DISPLAY.
std::expected<X11DisplayPtr, QString> openDisplay(const QByteArray &name = {});
// A connection of its own to the server Qt shows our windows on, whatever $DISPLAY says now.
std::expected<X11DisplayPtr, QString> openDisplayOfQt();

// Installs our Xlib error handler: errors never end the process; an error inside an
// X11ErrorTrap is handed to the trap, any other is logged. Idempotent, and repeated by every
// trap because Qt installs its own handler whenever it opens a connection.
void installErrorHandler();

// The modifier masks of the current keyboard map of `display`.
X11ModifierMasks modifierMasks(Display *display);

}  // namespace X11Access
}  // namespace vesk
