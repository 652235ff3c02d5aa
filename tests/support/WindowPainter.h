#pragma once

// Another program's window for a test to capture over: tests/support/painter/window-painter.cpp,
// a window with no background that draws the pattern of painter/PainterPattern.h late when
// uncovered, or anew many times a second. Stopped with this object.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

namespace vesk::test {

class WindowPainter {
 public:
  struct Pace {
    int lateMs = 0;           // how late it answers an exposure
    int framesPerSecond = 0;  // a new frame so many times a second; 0: one picture
  };

  WindowPainter() = default;
  ~WindowPainter();
  WindowPainter(const WindowPainter &) = delete;
  WindowPainter &operator=(const WindowPainter &) = delete;

  // Maps the window at `frame` (root pixels) on the display `environment` names and returns once
  // its first frame is on the screen; false, with the reason in `error`, when it does not come up.
  bool start(QRect frame, Pace pace, const QProcessEnvironment &environment,
             QString *error = nullptr);
  unsigned long window() const { return mWindow; }

  // Frame `frame` of the pattern, `size` pixels (RGB32).
  static QImage picture(QSize size, int frame);
  // The frame a picture of the screen shows of the window whose top-left pixel is at `origin`,
  // read at `at` (a point of the window in the picture).
  static int frameShownAt(const QImage &screen, QPoint origin, QPoint at);
  // `screen` with frame `frame` of the window drawn over `client` (its place on the root).
  static QImage withFrame(const QImage &screen, QRect client, int frame);

 private:
  QProcess mProcess;
  unsigned long mWindow = 0;
};

}  // namespace vesk::test
