/*
 * Defines the two debug switches and their start values, false and true.
 */
#include "core/DebugSwitches.h"

namespace vesk {

std::atomic<bool> ScaleInsteadOfScroll = false;
std::atomic<bool> animateFilmStrips = true;

}  // namespace vesk
