#pragma once

class QWidget;

namespace vesk::TaskbarEntry {

// Keeps the top-level `window` off taskbars and pagers: for windows that serve another one or the
// launcher (the sun, palettes, panels, toasts), which a user never switches to. Called from the
// window's show event, when its native window exists and is about to map; again at every showing,
// since window managers forget a window's states when it is withdrawn. Does nothing off X11 and
// for a window no manager manages (override-redirect). GUI thread.
void keepOff(QWidget &window);

}  // namespace vesk::TaskbarEntry
