#pragma once

#include <thread>

namespace vesk {

// Loads fontconfig's configuration and font caches on a thread of its own while the toolkit
// connects to the display, so the first text a start draws (the splash's logo) finds them loaded
// instead of loading them on the GUI thread. The toolkit's font database uses the same
// process-wide configuration; fontconfig sets it up thread-safely, and a toolkit call that comes
// first loads it itself. Constructed and destroyed on the GUI thread; the destructor joins.
class FontConfigWarmUp {
 public:
  FontConfigWarmUp();

 private:
  std::jthread mThread;
};

}  // namespace vesk
