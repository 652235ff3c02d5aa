#pragma once

#include <chrono>

namespace vesk {

// How long the work the start sets going but does not wait for is put off: the movie libraries'
// gate (it opens FFmpeg), the updater's first automatic check (counted from when the launcher
// first shows) and the marketing download (both open libcurl). Each opens its library with
// dlopen() on a worker, which holds the dynamic loader's lock while it maps the library and what
// that pulls in; the start needs the same lock for its own libraries and plugins up to the
// launcher's first paint, so begun at once they would make the start wait.
inline constexpr std::chrono::milliseconds kAfterStartupDelay{1000};

}  // namespace vesk
