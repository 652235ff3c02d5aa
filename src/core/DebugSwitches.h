#pragma once

#include <atomic>

// Switches the debug menu flips and the image editor and the recording frame read. They live
// here, below the editors and the shell, so the editors read them without including the shell.
// Atomic: the recording frame may read them from its capture thread.
namespace vesk {

// The editor's canvas scales an image that does not fit instead of scrolling it.
extern std::atomic<bool> ScaleInsteadOfScroll;   // false at start
// The recording frame's film strips animate.
extern std::atomic<bool> animateFilmStrips;      // true at start

}  // namespace vesk
