#pragma once

#include "platform/X11Access.h"

#include <QSocketNotifier>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <unordered_set>

namespace vesk {

// Has the X server keep the whole contents of the other programs' top-level windows, the parts
// other windows cover included, and put them on the screen itself (the Composite extension's
// automatic redirection, window by window). A window of ours that leaves the screen then uncovers
// what lies beneath as its program drew it, at once: nothing waits for that program to answer its
// exposure, and the screen never shows what our window showed, nor a black hole, until it does.
//
// Each root window's child another program maps is taken in as it maps (and those mapped already
// at the start): the windows Qt's connection made, and a window manager's frame around one of
// them (one that holds it directly), are left as they are, so showing ours costs the server no
// picture of their own. The server keeps one picture of each window taken in while it is mapped,
// its own size and depth; a window taken in gets one exposure of its whole area, as when it was
// first mapped. A compositing manager's own redirection (manual) takes precedence and is not
// hindered; it may start and stop meanwhile. The redirections end with the connection of this
// object, which it owns. GUI thread only (a socket notifier in its event loop).
class X11RetainedContents {
 public:
  // Starts on the server of Qt's connection; an error where there is none, or it lacks Composite.
  static std::expected<std::unique_ptr<X11RetainedContents>, QString> start();
  ~X11RetainedContents();
  X11RetainedContents(const X11RetainedContents &) = delete;
  X11RetainedContents &operator=(const X11RetainedContents &) = delete;

  // Takes in now the windows mapped since the event loop last ran.
  void catchUp();
  // Whether the contents of `window` (a root window's child) are kept.
  bool keeps(unsigned long window) const { return mKept.contains(window); }

 private:
  X11RetainedContents() = default;
  void readEvents();
  void takeIn(unsigned long window);
  // Whether Qt's connection made the window.
  bool isOurs(unsigned long window) const { return (window & ~mOurMask) == mOurBase; }

  X11DisplayPtr mDisplay;
  unsigned long mRoot = 0;
  std::uint32_t mOurBase = 0;
  std::uint32_t mOurMask = 0;
  std::unique_ptr<QSocketNotifier> mNotifier;
  std::unordered_set<unsigned long> mKept;
};

}  // namespace vesk
