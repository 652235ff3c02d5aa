#pragma once

#include <functional>

namespace vesk::test {

// How many times slower this build runs than the plain one (sanitizer builds are slower). Every
// wait limit in the tests is multiplied by it, so a limit that holds in the plain build holds there.
constexpr int kSlowdown = VESK_TEST_SLOWDOWN;
constexpr int scaledMs(int ms) { return ms * kSlowdown; }

// Every test waits through these, never in a loop of its own. Each runs the GUI thread's events,
// deferred deletes included (as the event loop would), between its checks.

// Runs the GUI thread's events until `done` answers true (workers may be waiting in
// MainThread::run). False when the time ran out: the limit only keeps a broken build from hanging
// until the ctest time-out, it is no speed requirement; it is scaled by kSlowdown.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 60000);

// For conditions that read files or ask another process (the program under test, an X server):
// checked every 50 ms with the GUI thread's events run in between. False when the time ran out.
// The limit is scaled by kSlowdown as well.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 20000);

// Runs the GUI thread's events for `ms` (scaled by kSlowdown), for what has no condition to wait
// on: an animation or a fade that must have ended, events that must have arrived by now.
void runEventsFor(int ms);

}  // namespace vesk::test
