#pragma once

// When a window of the program under test reaches the screen, as a user sees it: mapped, and then
// drawn on at the points that show it is there. Seen by an X client of the bench's own that only
// waits for the server's events: the Damage extension reports each drawing into a window as the
// server does it (after it, so the pixels are on the screen then), and the client sleeps in poll()
// in between, so watching costs the program, and the cores it is pinned to, nothing.
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vesk::bench {

using Clock = std::chrono::steady_clock;

inline double msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

class ShowingProbe {
 public:
  // Watches, from now on, for the top-level window titled `title`: `points` gives, for the
  // window's size, where in it (window coordinates) the drawing must have reached.
  ShowingProbe(QByteArray title, std::function<std::vector<QPoint>(QSize)> points)
      : mTitle(std::move(title)), mPoints(std::move(points)),
        mThread([this](std::stop_token stop) { run(stop); }) {
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [&] { return mWatching.has_value(); });
  }

  // False when the X server has no Damage extension (nothing is watched).
  bool watching() {
    std::lock_guard lock(mMutex);
    return mWatching.value_or(false);
  }

  struct Showing {
    Clock::time_point mapped;
    Clock::time_point drawn;
    QRect frame;   // root coordinates
  };
  // Once the window was mapped and drawn at every point; nothing when that took over `limit`.
  std::optional<Showing> waitUntilDrawn(std::chrono::milliseconds limit) {
    std::unique_lock lock(mMutex);
    if (!mChanged.wait_for(lock, limit, [&] { return mDrawn.has_value(); })) return std::nullopt;
    return Showing{*mMapped, *mDrawn, mFrame};
  }

 private:
  void run(std::stop_token stop) {
    Display *display = XOpenDisplay(nullptr);
    int damageEvent = 0;
    int damageError = 0;
    const bool damage =
        display != nullptr && XDamageQueryExtension(display, &damageEvent, &damageError);
    const Window root = display != nullptr ? DefaultRootWindow(display) : 0;
    if (damage) {
      XSelectInput(display, root, SubstructureNotifyMask);
      XSync(display, False);
    }
    {
      std::lock_guard lock(mMutex);
      mWatching = damage;
    }
    mChanged.notify_all();
    if (!damage) {
      if (display != nullptr) XCloseDisplay(display);
      return;
    }
    Window target = 0;
    QRegion drawn;
    std::vector<QPoint> points;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (!stop.stop_requested()) {
      if (XPending(display) == 0) {
        // Woken by the server's events; the time-out only lets the probe end.
        poll(&connection, 1, 50);
        continue;
      }
      XEvent event;
      XNextEvent(display, &event);
      const Clock::time_point now = Clock::now();
      if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
        // Before it can be mapped, so its first drawing is reported too.
        XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles);
      } else if (event.type == MapNotify && event.xmap.event == root && target == 0) {
        char *name = nullptr;
        if (XFetchName(display, event.xmap.window, &name) && name != nullptr) {
          if (mTitle == name) {
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, event.xmap.window, &attributes);
            target = event.xmap.window;
            const QRect frame(attributes.x, attributes.y, attributes.width, attributes.height);
            points = mPoints(frame.size());
            std::lock_guard lock(mMutex);
            mMapped = now;
            mFrame = frame;
          }
          XFree(name);
        }
      } else if (event.type == damageEvent + XDamageNotify) {
        const auto &notify = reinterpret_cast<const XDamageNotifyEvent &>(event);
        if (notify.drawable != target || target == 0) continue;
        drawn += QRect(notify.area.x, notify.area.y, notify.area.width, notify.area.height);
        const bool everywhere = std::ranges::all_of(points, [&](QPoint p) { return drawn.contains(p); });
        if (!everywhere) continue;
        {
          std::lock_guard lock(mMutex);
          if (mDrawn) continue;
          mDrawn = now;
        }
        mChanged.notify_all();
      }
    }
    XCloseDisplay(display);
  }

  const QByteArray mTitle;
  const std::function<std::vector<QPoint>(QSize)> mPoints;
  std::mutex mMutex;
  std::condition_variable mChanged;
  std::optional<bool> mWatching;                // guarded by mMutex
  std::optional<Clock::time_point> mMapped;     // guarded by mMutex
  std::optional<Clock::time_point> mDrawn;      // guarded by mMutex
  QRect mFrame;                                 // guarded by mMutex
  std::jthread mThread;   // last: stopped and joined before the rest goes
};

}  // namespace vesk::bench
