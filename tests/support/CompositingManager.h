#pragma once

// A real compositing manager for a test to capture under: xcompmgr or picom, with their fades or
// without. It owns _NET_WM_CM_S<n> of the display's default screen and draws the screen itself,
// the desktop from the root's named background picture (paintDesktopTiles()). Stopped with this
// object.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <ostream>
#include <string>

typedef struct _XDisplay Display;

namespace vesk::test {

enum class Compositor {
  Xcompmgr,               // no fades
  XcompmgrFading,         // -f: a window fades in as it maps and out as it unmaps or goes
  XcompmgrFadingOpacity,  // -fF: and fades to each new opacity
  PicomFading,            // --fading: fades on maps, unmaps and opacity changes
};

// "Xcompmgr", "XcompmgrFading", ...: for test names and screenshot files.
std::string compositorName(Compositor compositor);
inline void PrintTo(Compositor compositor, std::ostream *out) {
  *out << compositorName(compositor);
}

class CompositingManager {
 public:
  CompositingManager() = default;
  ~CompositingManager();
  CompositingManager(const CompositingManager &) = delete;
  CompositingManager &operator=(const CompositingManager &) = delete;

  // Starts it on the display `environment` names and returns once it owns the screen's
  // compositing-manager selection; false, with the reason in `error`, when it does not.
  bool start(Compositor compositor, const QProcessEnvironment &environment,
             QString *error = nullptr);

 private:
  QProcess mProcess;
};

// Paints the root window of `display` with tiles of many colours (none black), which the server
// repaints by itself wherever a window leaves it, and names that picture as the desktop's
// background (_XROOTPMAP_ID), which a compositing manager draws. The picture lives as long as the
// connection.
void paintDesktopTiles(Display *display);

}  // namespace vesk::test
