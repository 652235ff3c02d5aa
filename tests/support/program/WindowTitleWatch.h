#pragma once

// Every top-level window mapped on an X server while the watch runs, with the titles it had while
// mapped, the places it showed at and the process that made it (_NET_WM_PID): the titles a window
// manager, a task switcher and a screen reader show, and where a person saw the window, for the
// windows a test opened and closed again as well as the ones still open. A thread of its own on an XCB connection of its own (XCB reports a failed request to its
// caller, where Xlib's one error handler would be shared with the test's own X calls); any thread
// may read.

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace vesk::test {

class WindowTitleWatch {
 public:
  struct Window {
    qint64 pid = 0;
    QList<QString> titles;  // each title it had while mapped, in order
    QList<QRect> frames;    // each place it had while mapped (root coordinates), in order
    bool embedded = false;  // in another program's window (a tray icon), which places it
  };

  // Starts watching `displayName`; nothing is watched when it cannot be opened.
  explicit WindowTitleWatch(const QByteArray &displayName);
  ~WindowTitleWatch();
  WindowTitleWatch(const WindowTitleWatch &) = delete;
  WindowTitleWatch &operator=(const WindowTitleWatch &) = delete;

  bool watching() const { return mWatching; }
  // The windows of process `pid` mapped so far.
  QList<Window> mappedWindowsOf(qint64 pid) const;
  // The current title of every window of process `pid` that exists now, mapped or not.
  QList<QString> currentTitlesOf(qint64 pid) const;

 private:
  struct Connection;
  void run(std::stop_token stop, Connection &connection);

  QByteArray mDisplayName;
  bool mWatching = false;
  mutable std::mutex mMutex;
  std::map<unsigned long, Window> mMapped;  // by X window id; guarded by mMutex
  std::jthread mThread;
};

}  // namespace vesk::test
