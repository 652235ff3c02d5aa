#pragma once

namespace vesk {

// A start with no X server to reach (DISPLAY unset, a server that has gone): Qt ends it while the
// application object connects, with abort(), a core and advice to reinstall the program, which
// would not help. Watched, such a start says that Vesk needs an X11 display and ends with
// kExitStatus instead; any other failure of the toolkit's start keeps Qt's own words and end.
// Made just before the application object, ended once it has connected; main thread.
class X11DisplayAtStart {
 public:
  // The status of a start that found no display, as of a program that lost its display.
  static constexpr int kExitStatus = 1;

  X11DisplayAtStart();
  ~X11DisplayAtStart() { end(); }
  X11DisplayAtStart(const X11DisplayAtStart &) = delete;
  X11DisplayAtStart &operator=(const X11DisplayAtStart &) = delete;

  // The toolkit has its display: Qt's messages go their own way again.
  void end();

 private:
  bool mWatching = false;
};

}  // namespace vesk
