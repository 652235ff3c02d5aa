#pragma once

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace vesk::test {

// How many times slower this build runs than the plain one (sanitizer builds are slower). Every
// wait limit in the tests is multiplied by it, so a limit that holds in the plain build holds there.
constexpr int kSlowdown = VESK_TEST_SLOWDOWN;
constexpr int scaledMs(int ms) { return ms * kSlowdown; }

// Every test waits through these, never in a loop of its own. Each runs the GUI thread's events,
// deferred deletes included (as the event loop would), between its checks; on a thread of the
// test's own, which has no event loop, the two waits only poll.

// Runs the GUI thread's events until `done` answers true (workers may be waiting in
// MainThread::run). False when the time ran out: the limit only keeps a broken build from hanging
// until the ctest time-out, it is no speed requirement; it is scaled by kSlowdown.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 60000);

// For conditions that read files or ask another process (the program under test, an X server):
// checked every 50 ms with the GUI thread's events run in between. False when the time ran out.
// The limit is scaled by kSlowdown as well.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 60000);

// What `read` gives once it has stopped changing: the same three times in a row, checked as waitFor
// checks. For what ends with no other sign: a window or control that slides, grows or is laid out
// into place, pixels that a paint or a fade settles. Nothing when it kept changing until the time
// ran out (scaled by kSlowdown).
template <typename T>
std::optional<T> steadyValue(const std::function<T()> &read, int timeoutMs = 20000) {
  std::optional<T> last;
  int same = 0;
  const bool settled = waitFor(
      [&] {
        T now = read();
        same = last && *last == now ? same + 1 : 1;
        last = std::move(now);
        return same >= 3;
      },
      timeoutMs);
  return settled ? last : std::nullopt;
}

// Runs the GUI thread's events until every call queued to it before this one (MainThread::run, a
// queued signal) has run, which Qt does in order, and the deletes they left. False when the time
// ran out.
bool waitForQueuedCalls(int timeoutMs = 60000);

// Until the window of `widget` is exposed on the screen (shown and mapped) or active (it has the
// keyboard); false when the time ran out.
bool waitUntilExposed(const QWidget &widget, int timeoutMs = 60000);
bool waitUntilActive(const QWidget &widget, int timeoutMs = 60000);

// Runs the GUI thread's events for `ms` (scaled by kSlowdown), for what has no condition to wait
// on: an animation or a fade that must have ended, events that must have arrived by now.
void runEventsFor(int ms);

// Lets `ms` pass on purpose, the GUI thread's events running: only where the pause itself is what
// the test is about (nothing may happen within it, a timer of the program must run out, a recording
// must last so long, a hand's pace), said on the line that calls it. Not scaled: the time is the
// behaviour, not a limit.
void pauseFor(int ms);

// The pace of a fake or helper thread of the test's own, on whichever thread calls it (a slow grab,
// a callback that holds its caller): sleeps, running no events. Not scaled.
void takeTime(std::chrono::milliseconds duration);

}  // namespace vesk::test
