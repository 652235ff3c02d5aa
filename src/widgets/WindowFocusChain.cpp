/*
 * Joins several top-level windows into one Tab order. tabStops() collects the controls Tab reaches
 * in a window by walking Qt's focus chain. moveFocus() steps through mWindows from the calling
 * window, wrapping around, and gives focus to the first or last stop of the next usable window. It
 * does so only when focus already sits on the edge stop of the calling window, or that window has
 * no stops. Windows destroyed since setWindows() read as null through their QPointer and are
 * passed over.
 */
#include "widgets/WindowFocusChain.h"

#include <algorithm>

namespace vesk {

std::vector<QWidget *> WindowFocusChain::tabStops(QWidget &window) {
  std::vector<QWidget *> stops;
  for (QWidget *widget = window.nextInFocusChain(); widget != nullptr && widget != &window;
       widget = widget->nextInFocusChain()) {
    // Widgets of other top-level windows are excluded. So are widgets with a focus proxy, since
    // focus set on them goes to the proxy.
    if (widget->window() == &window && (widget->focusPolicy() & Qt::TabFocus) &&
        widget->focusProxy() == nullptr && widget->isEnabled() && widget->isVisibleTo(&window)) {
      stops.push_back(widget);
    }
  }
  return stops;
}

bool WindowFocusChain::moveFocus(QWidget &window, bool forward) {
  const auto at = std::ranges::find_if(mWindows, [&window](const QPointer<QWidget> &w) { return w == &window; });
  if (at == mWindows.end()) return false;
  const std::vector<QWidget *> own = tabStops(window);
  QWidget *current = window.focusWidget();
  // Inside the window the window's own order goes on.
  if (!own.empty() && current != (forward ? own.back() : own.front())) return false;

  const int count = int(mWindows.size());
  const int from = int(at - mWindows.begin());
  for (int step = 1; step < count; ++step) {
    // The double modulo keeps the index in range when stepping backward. For example, with from 0,
    // count 3 and step 1: (-1 % 3 + 3) % 3 = 2.
    QWidget *next = mWindows[std::size_t(((from + (forward ? step : -step)) % count + count) % count)];
    if (next == nullptr || !next->isVisible() ||
        next->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
      continue;
    }
    const std::vector<QWidget *> stops = tabStops(*next);
    if (stops.empty()) continue;
    QWidget *target = forward ? stops.front() : stops.back();
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    next->activateWindow();
    return true;
  }
  return false;
}

}  // namespace vesk
