#pragma once

// How long the program's GUI thread answers nothing, and, over the same time, how long the X
// server answers nobody: a wait of the server's own (a long request of any client) holds the
// program's answers back too, and is told apart here.
//  - The GUI thread: a _NET_WM_PING to one of its windows every 2 ms, from a connection and thread
//    of the bench's own; Qt answers each to the root window as the GUI thread reads its events.
//  - The server: a round trip of another connection of the bench's own every 2 ms.
// Both threads sleep until their next turn or the server's answer (ppoll, a blocking read), so
// the probe costs the program under test only its answers; how late the probe's own threads woke
// is reported, so a figure the probe made itself shows.
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "ShowingProbe.h"

namespace vesk::bench {

class GuiAnswers {
 public:
  struct Interval {
    Clock::time_point from;
    Clock::time_point to;
    double ms() const { return msBetween(from, to); }
  };
  struct Figures {
    Interval longestGui;         // the longest wait for a ping's answer (until now if unanswered)
    double serverInLongestMs = 0;   // of it, the time the X server answered nobody
    Interval longestServer;      // the longest round trip of the bench's own
    double probeLateMs = 0;      // the probe's threads woken late, at most
    std::vector<Interval> serverStalls;   // round trips over kStallMs
  };
  // A round trip this long means the server was busy with another client's request.
  static constexpr double kStallMs = 5;

  // `target`: a window of the program (hidden or not) that Qt answers pings on.
  explicit GuiAnswers(unsigned long target)
      : mTarget(target), mPings([this](std::stop_token stop) { ping(stop); }),
        mRoundTrips([this](std::stop_token stop) { roundTrips(stop); }) {}

  Figures figures() {
    std::lock_guard lock(mMutex);
    const Clock::time_point now = Clock::now();
    Figures figures;
    figures.probeLateMs = mLateMs;
    for (const auto &[number, wait] : mPingWaits) {
      const Interval interval{wait.from, wait.answered ? wait.to : now};
      if (interval.ms() > figures.longestGui.ms()) figures.longestGui = interval;
    }
    for (const Interval &trip : mTrips) {
      if (trip.ms() > figures.longestServer.ms()) figures.longestServer = trip;
      if (trip.ms() >= kStallMs) figures.serverStalls.push_back(trip);
    }
    for (const Interval &stall : figures.serverStalls) {
      const Clock::time_point from = std::max(stall.from, figures.longestGui.from);
      const Clock::time_point to = std::min(stall.to, figures.longestGui.to);
      if (to > from) figures.serverInLongestMs += msBetween(from, to);
    }
    return figures;
  }

 private:
  static constexpr auto kEvery = std::chrono::milliseconds(2);

  struct PingWait {
    Clock::time_point from;
    Clock::time_point to;
    bool answered = false;
  };

  void noteLate(Clock::time_point due, Clock::time_point woke) {
    std::lock_guard lock(mMutex);
    mLateMs = std::max(mLateMs, msBetween(due, woke));
  }

  void ping(std::stop_token stop) {
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    const Window root = DefaultRootWindow(display);
    // Qt answers to the root window with the structure masks (which ones depends on its version).
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom pingAtom = XInternAtom(display, "_NET_WM_PING", False);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    long next = 1;
    Clock::time_point due = Clock::now();
    while (!stop.stop_requested()) {
      if (Clock::now() >= due) {
        noteLate(due, Clock::now());
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = mTarget;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(pingAtom);
        event.xclient.data.l[1] = next;
        event.xclient.data.l[2] = long(mTarget);
        XSendEvent(display, mTarget, False, NoEventMask, &event);
        XFlush(display);
        {
          std::lock_guard lock(mMutex);
          mPingWaits.emplace(next++, PingWait{Clock::now(), {}, false});
        }
        due = std::max(due + kEvery, Clock::now());
      }
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ClientMessage || event.xclient.message_type != protocols ||
            Atom(event.xclient.data.l[0]) != pingAtom)
          continue;
        const Clock::time_point answered = Clock::now();
        std::lock_guard lock(mMutex);
        if (const auto wait = mPingWaits.find(event.xclient.data.l[1]);
            wait != mPingWaits.end() && !wait->second.answered) {
          wait->second.to = answered;
          wait->second.answered = true;
        }
      }
      // Until the next ping is due or an answer comes.
      const auto left = std::max(due - Clock::now(), Clock::duration::zero());
      const timespec timeout{0, long(std::chrono::nanoseconds(left).count())};
      ppoll(&connection, 1, &timeout, nullptr);
    }
    XCloseDisplay(display);
  }

  void roundTrips(std::stop_token stop) {
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    Clock::time_point due = Clock::now();
    while (!stop.stop_requested()) {
      std::this_thread::sleep_until(due);
      const Clock::time_point from = Clock::now();
      noteLate(due, from);
      XSync(display, False);
      const Clock::time_point to = Clock::now();
      {
        std::lock_guard lock(mMutex);
        mTrips.push_back({from, to});
      }
      due = std::max(due + kEvery, to);
    }
    XCloseDisplay(display);
  }

  const unsigned long mTarget;
  std::mutex mMutex;
  std::map<long, PingWait> mPingWaits;   // guarded by mMutex, by ping number
  std::vector<Interval> mTrips;          // guarded by mMutex
  double mLateMs = 0;                    // guarded by mMutex
  std::jthread mPings;        // last: stopped and joined before the rest goes
  std::jthread mRoundTrips;
};

}  // namespace vesk::bench
