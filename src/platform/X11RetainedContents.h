#pragma once

#include "platform/X11WindowStack.h"

#include <QElapsedTimer>
#include <QRect>
#include <QRegion>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

typedef struct xcb_connection_t xcb_connection_t;

namespace vesk {

// Has the X server keep the whole contents of the other programs' top-level windows that show
// beneath the program's own floating windows (the sun, a toast, the more ball), the parts ours
// cover included, and put them on the screen itself (the Composite extension's automatic
// redirection, window by window). A window of ours that leaves the screen then uncovers what lay
// beneath as its program drew it, at once: nothing waits for that program to answer its exposure.
//
// Only the windows beneath the windows of ours it is told to follow are kept, and only while they
// are (a window stops being kept a few seconds after it stops lying beneath one, long enough for a
// capture to read what ours uncovered): each costs the server one picture of its size, and its
// program one repaint as it is taken in and one as it is let go. The root window's children are
// followed from the events of a connection of its own (X11WindowStack: no request per window, and
// the events are read in batches a tenth of a second apart at most, never holding the GUI thread
// longer than a few milliseconds at a time). A compositing manager's own redirection (manual) takes
// precedence and is not hindered. The redirections end with the connection of this object, which
// it owns. GUI thread only (a socket notifier and timers in its event loop).
class X11RetainedContents {
 public:
  // Starts on the server of Qt's connection; an error where there is none, or it lacks Composite.
  static std::expected<std::unique_ptr<X11RetainedContents>, QString> start();
  ~X11RetainedContents();
  X11RetainedContents(const X11RetainedContents &) = delete;
  X11RetainedContents &operator=(const X11RetainedContents &) = delete;

  // Keeps from now on what shows beneath `ours` (a top-level window Qt's connection made) while it
  // is mapped. `announced` (root pixels) is where it is about to show before it has mapped: what
  // shows there is taken in before this returns, whole, so it is kept from the moment ours covers
  // it.
  void keepBeneath(unsigned long ours, std::optional<QRect> announced);
  void stopKeepingBeneath(unsigned long ours);
  // Reads now the events come so far (a few milliseconds of them at most), and keeps what they
  // call for.
  void catchUp();
  // Whether the contents of `window` (a root window's child) are kept.
  bool keeps(unsigned long window) const { return mKept.contains(window); }
  // Whether every other program's window that shows in `area` (root pixels; the program's own
  // windows left out) is kept; false while events are left unread (a flood of them): what they
  // say is not known yet.
  bool keepsAllShowingIn(const QRegion &area) const;

 private:
  struct ConnectionCloser {
    void operator()(xcb_connection_t *connection) const;
  };
  // A reply the stack waits for: a child's kind, or the size of one reparented to the root.
  struct Pending {
    unsigned long window = 0;
    unsigned int sequence = 0;
    bool geometry = false;
  };

  X11RetainedContents(std::uint32_t ourBase, std::uint32_t ourMask) : mStack(ourBase, ourMask) {}
  bool list();
  void woken();
  // Reads the events and replies come so far, for `budgetMs` at most; false when some are left.
  bool read(qint64 budgetMs);
  void handle(const void *event);
  void ask(unsigned long window, bool geometry);
  void readReplies();
  // Redirects what the stack says lies beneath ours, and lets go what has not for long enough.
  void apply();
  void redirect(unsigned long window, bool keep);
  void roundTrip();

  std::unique_ptr<xcb_connection_t, ConnectionCloser> mConnection;
  unsigned long mRoot = 0;
  X11WindowStack mStack;
  std::unique_ptr<QSocketNotifier> mNotifier;
  QTimer mBatch;    // the next read of what the notifier reported
  QTimer mRelease;  // the next letting go
  QElapsedTimer mClock;
  std::deque<Pending> mPending;
  std::unordered_set<unsigned long> mAsked;  // whose kind is asked
  bool mBehind = false;                      // events left unread by the last read
  std::uint64_t mEventsRead = 0;
  // Kept windows, with when each stopped lying beneath ours (none while it does).
  std::unordered_map<unsigned long, std::optional<qint64>> mKept;
};

}  // namespace vesk
