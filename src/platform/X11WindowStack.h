#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vesk {

// The root window's children as the server stacks them, bottom to top, kept from the events a
// SubstructureNotify selection on the root reports (no request per window), and which of the other
// programs' windows show beneath the program's own windows that are followed: the windows whose
// contents must be kept for those of ours to leave the screen cleanly.
//
// The program's own windows are told by the resource ids of Qt's connection; a window manager's
// frame is known to hold one of ours when ours is reparented into it. Needs no display; one thread.
class X11WindowStack {
 public:
  // Whether a window draws (InputOutput) or only takes input (InputOnly): one that draws covers
  // what lies beneath it. Unknown until the server says; counted as one that draws.
  enum class Kind { Unknown, Drawn, NoDrawing };
  struct Window {
    unsigned long id = 0;
    QRect area;  // root pixels, border included
    bool mapped = false;
    Kind kind = Kind::Unknown;
  };

  X11WindowStack(std::uint32_t ourBase, std::uint32_t ourMask)
      : mOurBase(ourBase), mOurMask(ourMask) {}

  // The children listed at the start, bottom to top, with the windows of ours each holds directly.
  void reset(const std::vector<Window> &bottomToTop,
             const std::unordered_map<unsigned long, unsigned long> &holdersOfOurs);

  // The events, for children of the root. A new window is unmapped, on top of its siblings.
  void created(unsigned long window, const QRect &area);
  void destroyed(unsigned long window);
  void mapped(unsigned long window);
  void unmapped(unsigned long window);
  // `above` is the sibling it now lies just above; 0 puts it at the bottom.
  void configured(unsigned long window, const QRect &area, unsigned long above);
  void moved(unsigned long window, QPoint topLeft);
  void circulated(unsigned long window, bool onTop);
  // A window put into `parent`. Into the root: it joins the stack, on top, unmapped, its size
  // unknown until resized(). Elsewhere: it leaves the stack, and a window of ours makes the
  // parent (a frame) one that holds ours.
  void reparented(unsigned long window, unsigned long parent, QPoint at, unsigned long root);
  void resized(unsigned long window, const QRect &area);
  void kindKnown(unsigned long window, Kind kind);

  // A window of ours whose area is to be kept clear: followed from now on while it (or the frame
  // that holds it) is mapped; until then it counts as shown over `announced`, on top of the stack.
  void follow(unsigned long ours, std::optional<QRect> announced);
  void unfollow(unsigned long ours);
  void withdrawAnnouncement(unsigned long ours);

  // The other programs' windows that show beneath the followed windows of ours (shown or
  // announced): those whose part there no window of another program covers.
  std::unordered_set<unsigned long> beneathFollowed() const;
  // The other programs' windows that show in `area` with the program's own windows left out.
  std::vector<unsigned long> showingIn(const QRegion &area) const;

  Kind kindOf(unsigned long window) const {
    const auto found = mIndex.find(window);
    return found == mIndex.end() ? Kind::Unknown : found->second->kind;
  }
  // Whether Qt's connection made the window.
  bool isOurs(unsigned long window) const {
    return (window & ~static_cast<unsigned long>(mOurMask)) == mOurBase;
  }

 private:
  using Place = std::list<Window>::iterator;
  Window *find(unsigned long window);
  void erase(unsigned long window);
  // Whether the root's child is ours or a frame holding ours.
  bool isOursOrHolder(unsigned long window) const;
  // The window of ours a root's child stands for (itself, or the one a frame holds); 0 for none.
  unsigned long oursIn(unsigned long window) const;

  std::uint32_t mOurBase = 0;
  std::uint32_t mOurMask = 0;
  std::list<Window> mStack;  // bottom to top
  std::unordered_map<unsigned long, Place> mIndex;
  std::unordered_map<unsigned long, unsigned long> mHeld;  // frame -> the window of ours it holds
  std::unordered_set<unsigned long> mFollowed;
  std::unordered_map<unsigned long, QRect> mAnnounced;
};

}  // namespace vesk
