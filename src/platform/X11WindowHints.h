#pragma once

#include <QString>

#include <expected>

namespace vesk::X11WindowHints {

// Asks the window manager to keep the top-level window `window` (Qt's connection, not mapped yet)
// off taskbars and pagers: `_NET_WM_STATE_SKIP_TASKBAR` and `_NET_WM_STATE_SKIP_PAGER` join the
// states its `_NET_WM_STATE` already holds, which a manager reads as the window maps. Managers
// drop that property when a window is withdrawn (openbox does), so it is said again before every
// showing; Qt adds its own states to it (above, modal) as it maps the window, keeping these.
// GUI thread.
std::expected<void, QString> skipTaskbarAndPager(unsigned long window);

}  // namespace vesk::X11WindowHints
