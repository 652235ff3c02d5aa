/*
 * Runs a separate painter program as a child process and rebuilds its pattern locally, so a test
 * can compare a screen capture with what that window should show. start turns the frame and pace
 * into command-line flags, launches the program and waits, running GUI events, for the one line it
 * prints on standard output beginning "ready 0x" with its window id. The destructor kills the
 * child if it is still running. picture, frameShownAt and withFrame use only the shared pattern
 * functions painterColour and painterFrameOf, so they need no running process.
 */
#include "WindowPainter.h"

#include "Wait.h"
#include "support/painter/PainterPattern.h"

#include <QPainter>

namespace vesk::test {

WindowPainter::~WindowPainter() {
  // A painter that never started or has already exited has nothing to kill; otherwise it is killed
  // and waited for, so it has ended before mProcess is destroyed.
  if (mProcess.state() == QProcess::NotRunning) return;
  mProcess.kill();
  mProcess.waitForFinished();
}

bool WindowPainter::start(QRect frame, Pace pace, const QProcessEnvironment &environment,
                          QString *error) {
  // The frame travels as "x,y,width,height": QRect(10, 20, 300, 200) gives "--frame
  // 10,20,300,200".
  QStringList arguments{"--frame", QStringLiteral("%1,%2,%3,%4")
                                       .arg(frame.x())
                                       .arg(frame.y())
                                       .arg(frame.width())
                                       .arg(frame.height())};
  // A zero or negative pace value leaves its flag out entirely.
  if (pace.lateMs > 0) arguments << "--late" << QString::number(pace.lateMs);
  if (pace.framesPerSecond > 0) arguments << "--fps" << QString::number(pace.framesPerSecond);
  mProcess.setProcessEnvironment(environment);
  // The child's error output goes straight to the test's, leaving standard output for the ready
  // line alone.
  mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  mProcess.start(QStringLiteral(VESK_WINDOW_PAINTER), arguments);
  QByteArray said;
  // Output is accumulated until a whole line has arrived or the child has exited; a timed-out
  // waitFor makes ready false, as does any first line not starting with "ready 0x".
  const bool ready = waitFor([&] {
                       said += mProcess.readAllStandardOutput();
                       return said.contains('\n') || mProcess.state() == QProcess::NotRunning;
                     }) &&
                     said.startsWith("ready 0x");
  if (!ready) {
    if (error)
      *error =
          QStringLiteral("the window painter did not come up: %1").arg(QString::fromUtf8(said));
    return false;
  }
  // mid(6) drops "ready " and keeps "0x…", trimmed drops the newline; an id that does not parse
  // comes out as 0 and counts as failure.
  mWindow = said.mid(6).trimmed().toULong(nullptr, 16);
  return mWindow != 0;
}

QImage WindowPainter::picture(QSize size, int frame) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
    // The pattern gives a 24-bit colour; the alpha byte is forced to opaque.
    for (int x = 0; x < size.width(); ++x) row[x] = 0xff000000u | painterColour(x, y, frame);
  }
  return image;
}

int WindowPainter::frameShownAt(const QImage &screen, QPoint origin, QPoint at) {
  // Alpha is masked off so only the colour is matched, and x is taken relative to the window's
  // top-left because the pattern depends on the column.
  return painterFrameOf(screen.pixel(at) & 0xffffff, at.x() - origin.x());
}

QImage WindowPainter::withFrame(const QImage &screen, QRect client, int frame) {
  QImage drawn = screen.convertToFormat(QImage::Format_RGB32);
  QPainter painter(&drawn);
  // Source mode replaces the pixels under the client rectangle instead of blending the picture
  // into the capture.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(client.topLeft(), picture(client.size(), frame));
  return drawn;
}

}  // namespace vesk::test
