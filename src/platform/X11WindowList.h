#pragma once

#include <QRect>
#include <QRegion>
#include <QString>

#include <expected>
#include <optional>
#include <span>
#include <vector>

typedef struct _XDisplay Display;

namespace vesk {

// One on-screen top-level window.
struct X11WindowFrame {
  enum class Kind { Normal, Desktop, Dock };

  unsigned long window = 0;   // the client window (without a window manager, the top-level itself)
  QRect frame;                // root coordinates (device pixels, y down), window-manager frame included
  Kind kind = Kind::Normal;   // from _NET_WM_WINDOW_TYPE: the desktop (icons, picture) and panels
};

namespace X11WindowList {

// The viewable top-level windows, front to back. With an EWMH window manager: its
// _NET_CLIENT_LIST_STACKING, each client grown by its _NET_FRAME_EXTENTS; without one: the mapped
// InputOutput children of the root window (XQueryTree). Windows in `exclude` are left out.
std::expected<std::vector<X11WindowFrame>, QString> frontToBack(Display *display,
                                                                std::span<const unsigned long> exclude = {});

// The children of `window`, bottom to top; nothing when the server cannot list them (the window
// is gone).
std::optional<std::vector<unsigned long>> childrenOf(Display *display, unsigned long window);

// The root window's child that holds `window`, with its rectangle on the root (device pixels,
// border included): a reparenting window manager's frame around a managed window, else the window
// itself. Nothing when the window is gone.
struct X11OuterWindow {
  unsigned long window = 0;
  QRect frame;
};
std::optional<X11OuterWindow> outerWindowOf(Display *display, unsigned long window);

// Whether `window` shows: mapped, as every window above it up to the root is. False for a window
// that is gone.
bool isViewable(Display *display, unsigned long window);

// The rectangle `window` shows in on the root window (device pixels, its border left out) while it
// is viewable; nothing when it is not, or is gone.
std::optional<QRect> viewableRect(Display *display, unsigned long window);

// Whether a viewable InputOutput child of the root window overlaps `area` (root pixels). Where none
// does, the root window shows, and the server paints its background itself as windows leave it.
// True when the windows cannot be listed.
bool anyWindowOver(Display *display, const QRegion &area);

// Gives `window` an empty bounding shape (the Shape extension), so nothing of it shows wherever it
// stands, or (`nowhere` false) takes its shape away again, so all of its rectangle shows. False
// where the server lacks the extension or the window is gone.
bool setShownNowhere(Display *display, unsigned long window, bool nowhere);

// Whether an EWMH window manager runs (its _NET_SUPPORTING_WM_CHECK window exists and names itself).
bool hasEwmhWindowManager(Display *display);

}  // namespace X11WindowList
}  // namespace vesk
