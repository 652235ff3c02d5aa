// The still-capture road of the running program, driven from outside as a user would, next to
// scrot on the same screen in the same run:
//  - the hot key (an XTest key event) to the frozen selector drawn on every display: the first
//    capture after start-up, back-to-back captures, and one after a long idle;
//  - the selector up with the pointer still: the program's CPU and how often it wakes (from its
//    threads' schedstat and context switches), and its resident memory at rest after the
//    captures (from /proc/<pid>/status);
//  - a full-screen selection (an XTest click on the bare desktop) from the mouse release, through
//    the capture-type panel drawn and an immediate XTest click on "Capture an Image", to the PNG
//    in "New Captures" (inotify) and, apart from it, the image editor mapped and its first paint
//    on the screen (the X server's damage reports, bench/ShowingProbe.h); each in a freshly
//    started program (its first capture), as editors pile up otherwise. From the click until a
//    second after the editor shows, the longest time the program's GUI thread answered nothing,
//    how much of that the X server itself answered nobody, and the server's longest stall
//    (bench/GuiAnswers.h). From the click on the bench polls nothing: its threads sleep until the
//    server or the kernel tells them something. VESK_BENCH_TIMELINE=1 prints each round's times on
//    the monotonic clock, to lay beside a perf timeline.
//  - the hot key with another program's window under the sun that draws 60 frames a second (a
//    film: tests/support/painter), next to the same hot key over the bare desktop, round by round,
//    and what the film adds;
//  - the hot key under a compositing manager that fades windows out as they unmap (xcompmgr -f,
//    picom --fading), next to the same hot key with none, round by round, and what it adds (the
//    sun steps off the screen before it hides, so no fade is waited for).
// Each set-up (1920x1080, 3840x2160, 5120x2880, two 3840x2160 displays through RandR monitors, and
// 1920x1080 with the film) runs in a process of its own on a private Xvfb it starts, showing a
// desktop-like picture. The figures are medians with their spread; only ratios to scrot taken in
// the same run, and the film next to the bare desktop, mean much on a shared machine. For the
// still, the program and scrot run pinned to the same two cores (taskset; VESK_BENCH_CORES=a,b
// chooses them). Usage: CaptureBench [rounds] (default 7); VESK_CAPTURE_BENCH_SETUP=<n> runs one
// set-up, VESK_BENCH_PROGRAM=<path> another build of the program.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sched.h>

#include "BenchDesktop.h"
#include "CaptureRoad.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using vesk::bench::Road;
using vesk::bench::Series;
using vesk::bench::Server;

// The first capture after start-up: the program up and idle for a few seconds, as when a user
// first presses the hot key. After a long idle, memory the program gave back costs again.
constexpr int kStartUpIdleMs = 3000;
constexpr int kLongIdleMs = 8000;
// Each window in which the program's CPU is counted with the selector up and the pointer still.
constexpr int kStillSeconds = 2;

// Another program's window that draws 60 frames a second beneath the program's windows.
class Film {
 public:
  Film(Display *display, QRect frame) {
    mPainter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString geometry = QStringLiteral("%1,%2,%3,%4")
                                 .arg(frame.x())
                                 .arg(frame.y())
                                 .arg(frame.width())
                                 .arg(frame.height());
    mPainter.start(QString::fromUtf8(VESK_WINDOW_PAINTER), {"--frame", geometry, "--fps", "60"});
    if (!mPainter.waitForReadyRead(10000)) return;
    const QByteArray said = mPainter.readLine();
    if (!said.startsWith("ready 0x")) return;
    mWindow = said.mid(6).trimmed().toULong(nullptr, 16);
    // Beneath every other window (no window manager runs here): under the sun.
    XLowerWindow(display, mWindow);
    XSync(display, False);
  }
  ~Film() {
    mPainter.kill();
    mPainter.waitForFinished();
  }
  bool playing() const { return mWindow != 0 && mPainter.state() == QProcess::Running; }

 private:
  QProcess mPainter;
  unsigned long mWindow = 0;
};

// The hot key with a film under the sun, next to the hot key over the bare desktop: each round one
// of each, the film started before its press and stopped after it.
int runFilmSetup(Display *display, const QImage &picture, int rounds) {
  Road road(display, picture, {});
  if (!road.start()) {
    std::fprintf(stderr, "capture bench: the program did not start\n");
    return 1;
  }
  QThread::msleep(kStartUpIdleMs);
  // The sun docks in the top right corner; the film covers it and the toasts beside it.
  const QRect film(picture.width() - 640, 0, 640, 360);
  Series withFilm, bare, added;
  for (int i = 0; i < rounds; ++i) {
    std::optional<double> filmMs;
    {
      Film playing(display, film);
      if (!playing.playing()) {
        std::fprintf(stderr, "capture bench: the film did not start\n");
        return 1;
      }
      QThread::msleep(500);
      filmMs = road.hotKeyToSelector();
      road.cancelSelector();
    }
    QThread::msleep(500);
    const std::optional<double> bareMs = road.hotKeyToSelector();
    road.cancelSelector();
    QThread::msleep(300);
    if (!filmMs || !bareMs) {
      std::fprintf(stderr, "capture bench: round %d: the selector did not show\n", i);
      continue;
    }
    withFilm.add(*filmMs);
    bare.add(*bareMs);
    added.add(*filmMs - *bareMs);
  }
  road.stop();
  withFilm.print("hot key, film under sun (ms)");
  bare.print("hot key, bare desktop (ms)");
  added.print("added by the film (ms)");
  return 0;
}

// A compositing manager on the bench's server while it lives, once it owns the screen's selection.
class Compositor {
 public:
  Compositor(Display *display, const QStringList &command) {
    mManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mManager.start(command.front(), command.mid(1));
    const Atom selection = XInternAtom(display, "_NET_WM_CM_S0", False);
    if (!mManager.waitForStarted()) return;
    QElapsedTimer timer;
    timer.start();
    while (XGetSelectionOwner(display, selection) == None && timer.elapsed() < 10000 &&
           mManager.state() == QProcess::Running)
      QThread::msleep(5);
    mOwns = XGetSelectionOwner(display, selection) != None && mManager.state() == QProcess::Running;
  }
  ~Compositor() {
    mManager.terminate();
    if (!mManager.waitForFinished(5000)) mManager.kill();
    mManager.waitForFinished();
  }
  Compositor(const Compositor &) = delete;
  Compositor &operator=(const Compositor &) = delete;
  bool owns() const { return mOwns; }

 private:
  QProcess mManager;
  bool mOwns = false;
};

// The hot key under a compositing manager, next to the hot key with none: each round one of each,
// the manager started before its press and stopped after it.
int runCompositorSetup(Display *display, const QImage &picture, const QStringList &command,
                       int rounds) {
  Road road(display, picture, {});
  if (!road.start()) {
    std::fprintf(stderr, "capture bench: the program did not start\n");
    return 1;
  }
  QThread::msleep(kStartUpIdleMs);
  Series composited, bare, added;
  for (int i = 0; i < rounds; ++i) {
    std::optional<double> compositedMs;
    {
      Compositor manager(display, command);
      if (!manager.owns()) {
        std::fprintf(stderr, "capture bench: %s did not start\n", qPrintable(command.front()));
        return 1;
      }
      QThread::msleep(500);
      compositedMs = road.hotKeyToSelector();
      road.cancelSelector();
    }
    QThread::msleep(500);
    const std::optional<double> bareMs = road.hotKeyToSelector();
    road.cancelSelector();
    QThread::msleep(300);
    if (!compositedMs || !bareMs) {
      std::fprintf(stderr, "capture bench: round %d: the selector did not show\n", i);
      continue;
    }
    composited.add(*compositedMs);
    bare.add(*bareMs);
    added.add(*compositedMs - *bareMs);
  }
  road.stop();
  composited.print(qPrintable("hot key, " + command.join(' ') + " (ms)"));
  bare.print("hot key, no compositing manager (ms)");
  added.print("added by the manager (ms)");
  return 0;
}

int runSetup(Display *display, const QImage &picture, const std::vector<QRect> &monitors,
             bool still, int rounds) {
  const QSize root = picture.size();
  Road road(display, picture, monitors);
  if (!road.start()) {
    std::fprintf(stderr, "capture bench: the program did not start\n");
    return 1;
  }
  QThread::msleep(kStartUpIdleMs);
  Series hotKey;
  std::optional<double> first = road.hotKeyToSelector();
  if (!first) {
    std::fprintf(stderr,
                 "capture bench: the hot key never showed the selector; the program's log:\n%s\n",
                 road.log().right(3000).constData());
    return 1;
  }
  Series idleCpu, idleWakeUps;
  road.idleWhileStill(rounds, kStillSeconds, idleCpu, idleWakeUps);
  road.cancelSelector();
  for (int i = 0; i < rounds; ++i) {
    if (auto ms = road.hotKeyToSelector()) hotKey.add(*ms);
    road.cancelSelector();
    QThread::msleep(300);
  }
  QThread::msleep(kLongIdleMs);
  const std::optional<double> afterIdle = road.hotKeyToSelector();
  road.cancelSelector();
  QThread::msleep(1000);
  const QString atRest = road.residentMemory();
  std::printf("hot key to selector drawn (ms): first %.1f, after %d s idle %.1f\n", *first,
              kLongIdleMs / 1000, afterIdle.value_or(NAN));
  hotKey.print("hot key back to back (ms)");
  std::printf("selector, pointer still (%% of a core): median %.3f  (min %.3f, max %.3f, n=%zu)\n",
              idleCpu.median(), idleCpu.min(), idleCpu.max(), idleCpu.values.size());
  idleWakeUps.print("  its wake-ups a second");
  std::printf("resident at rest after captures: %s\n", qPrintable(atRest));
  if (!still) return 0;

  // Each round: the road in a fresh program, then scrot, so both see the same load.
  QTemporaryDir scrotDir;
  Series releaseToPng, clickToPng, releaseToPanel, scrot, ratio, clickToEditorMapped,
      clickToEditor, longestBlock, serverInBlock, longestServer, probeLate;
  for (int i = 0; i < rounds; ++i) {
    if (!road.start(true)) return 1;
    QThread::msleep(1000);
    if (!road.hotKeyToSelector()) return 1;
    QThread::msleep(300);
    const auto times = road.fullScreenStill();
    const auto scrotMs = Road::scrot(scrotDir.filePath("scrot.png"));
    if (!times || !scrotMs) {
      std::fprintf(stderr, "capture bench: round %d failed (%s)\n", i,
                   times ? "scrot" : "no PNG or editor");
      continue;
    }
    if (i == 0 &&
        !road.log().contains(QStringLiteral("regionSelected (0.0,0.0  %1.0,%2.0)")
                                 .arg(monitors.empty() ? root.width() : monitors.front().width())
                                 .arg(monitors.empty() ? root.height() : monitors.front().height())
                                 .toLatin1())) {
      std::fprintf(stderr, "capture bench: the selection was not the whole display\n");
    }
    releaseToPng.add(times->releaseToPng);
    clickToPng.add(times->clickToPng);
    releaseToPanel.add(times->releaseToPanel);
    scrot.add(*scrotMs);
    ratio.add(times->releaseToPng / *scrotMs);
    clickToEditorMapped.add(times->clickToEditorMapped);
    clickToEditor.add(times->clickToEditor);
    longestBlock.add(times->answers.longestGui.ms());
    serverInBlock.add(times->answers.serverInLongestMs);
    longestServer.add(times->answers.longestServer.ms());
    probeLate.add(times->answers.probeLateMs);
  }
  road.stop();
  releaseToPanel.print("release to panel drawn (ms)");
  clickToPng.print("click to PNG (ms)");
  releaseToPng.print("release to PNG (ms)");
  scrot.print("scrot whole run (ms)");
  ratio.print("release to PNG / scrot", 3);
  clickToEditorMapped.print("click to editor mapped (ms)");
  clickToEditor.print("click to editor drawn (ms)");
  longestBlock.print("longest GUI block (ms)");
  serverInBlock.print("  of it, X server busy (ms)");
  longestServer.print("longest X server stall (ms)");
  probeLate.print("probe woken late, at most (ms)");
  std::printf("longest GUI blocks (ms):");
  for (const double block : longestBlock.values) std::printf(" %.1f", block);
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
  struct Setup {
    const char *name;
    QSize root;
    std::vector<QRect> monitors;
    bool still;
    bool film = false;
    QStringList compositor = {};
  };
  const Setup setups[] = {
      {"1920x1080", {1920, 1080}, {}, true},
      {"3840x2160", {3840, 2160}, {}, true},
      {"5120x2880", {5120, 2880}, {}, true},
      {"two 3840x2160", {7680, 2160}, {QRect(0, 0, 3840, 2160), QRect(3840, 0, 3840, 2160)}, false},
      {"1920x1080, a film under the sun", {1920, 1080}, {}, false, true},
      {"1920x1080, xcompmgr -f", {1920, 1080}, {}, false, false, {"xcompmgr", "-f"}},
      {"1920x1080, picom --fading",
       {1920, 1080},
       {},
       false,
       false,
       {"picom", "--config", "/dev/null", "--backend", "xrender", "--fading"}},
  };
  // Each set-up gets its own server (Qt binds to one display per process), so the program runs
  // itself once per set-up.
  const QByteArray only = qgetenv("VESK_CAPTURE_BENCH_SETUP");
  if (only.isEmpty()) {
    int status = 0;
    for (int i = 0; i < int(std::size(setups)); ++i) {
      std::printf("== %s\n", setups[i].name);
      std::fflush(stdout);
      QProcess self;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("VESK_CAPTURE_BENCH_SETUP", QString::number(i));
      self.setProcessEnvironment(env);
      self.setProcessChannelMode(QProcess::ForwardedChannels);
      self.start(argv[0], {QString::number(rounds)});
      self.waitForFinished(-1);
      status |= self.exitCode();
    }
    return status;
  }
  const Setup &setup = setups[only.toInt()];
  Server server;
  if (!server.start(setup.root, setup.monitors)) {
    std::fprintf(stderr, "capture bench: Xvfb or xrandr failed\n");
    return 1;
  }
  // The bench only paints its picture; the program gets its X server through its environment.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The program's windows come and go between the bench's look at the window tree and at a
  // window: such a look fails quietly.
  XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  Display *display = XOpenDisplay(nullptr);
  const QImage picture = vesk::bench::desktopPicture(setup.root);
  if (display == nullptr || !vesk::bench::setRootBackground(display, picture)) {
    std::fprintf(stderr, "capture bench: no 24-bit X server\n");
    return 1;
  }
  const int status = setup.film ? runFilmSetup(display, picture, rounds)
                     : !setup.compositor.isEmpty()
                         ? runCompositorSetup(display, picture, setup.compositor, rounds)
                         : runSetup(display, picture, setup.monitors, setup.still, rounds);
  XCloseDisplay(display);
  std::fflush(stdout);
  return status;
}
