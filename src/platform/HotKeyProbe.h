#pragma once

#include <cstdint>

namespace vesk {

enum class HotKeyAvailability {
  Free,      // nobody else holds the combination
  Taken,     // another X client holds a grab on it
  Unknown,   // it could not be checked (no X11, or the key is not on this keyboard)
};

// Whether a global hot key could be registered: grabs the combination (positional key code, Carbon
// modifier flags) on the root window of Qt's connection for every lock state and lets go at once.
// Never call it for a combination this program holds itself: a grab by the same client succeeds,
// and letting go would release the program's own hot key. GUI thread.
HotKeyAvailability probeHotKey(int keyCode, std::uint32_t carbonModifiers);

}  // namespace vesk
