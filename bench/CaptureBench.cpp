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
#include "FileArrival.h"
#include "GuiAnswers.h"
#include "ShowingProbe.h"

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

struct Server {
  QProcess xvfb;
  bool start(QSize root, const std::vector<QRect> &monitors) {
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0",
                        QStringLiteral("%1x%2x24").arg(root.width()).arg(root.height()),
                        "-nolisten", "tcp", "-noreset"});
    if (!xvfb.waitForStarted() || !xvfb.waitForReadyRead(10000)) return false;
    const QByteArray display = ":" + xvfb.readLine().trimmed();
    qputenv("DISPLAY", display);
    int n = 0;
    for (const QRect &m : monitors) {
      QProcess xrandr;
      xrandr.start("xrandr", {"--setmonitor", QStringLiteral("M%1").arg(n),
                              QStringLiteral("%1/600x%2/340+%3+%4")
                                  .arg(m.width())
                                  .arg(m.height())
                                  .arg(m.x())
                                  .arg(m.y()),
                              n == 0 ? "screen" : "none"});
      if (!xrandr.waitForFinished() || xrandr.exitCode() != 0) return false;
      ++n;
    }
    return true;
  }
  ~Server() {
    xvfb.kill();
    xvfb.waitForFinished();
  }
};

double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

// The two cores the program and scrot are both pinned to (taskset's list): VESK_BENCH_CORES, else
// the first two this process may run on.
QString benchCores() {
  if (qEnvironmentVariableIsSet("VESK_BENCH_CORES")) return qEnvironmentVariable("VESK_BENCH_CORES");
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  QStringList cores;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE && cores.size() < 2; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) cores << QString::number(cpu);
    }
  }
  return cores.isEmpty() ? QStringLiteral("0,1") : cores.join(',');
}

// Median and spread of a series of figures.
struct Series {
  std::vector<double> values;
  void add(double v) { values.push_back(v); }
  double median() const {
    if (values.empty()) return NAN;
    std::vector<double> sorted = values;
    std::ranges::sort(sorted);
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
  double min() const { return values.empty() ? NAN : *std::ranges::min_element(values); }
  double max() const { return values.empty() ? NAN : *std::ranges::max_element(values); }
  void print(const char *name, int decimals = 1) const {
    std::printf("%-28s median %7.*f  (min %7.*f, max %7.*f, n=%zu)\n", name, decimals, median(),
                decimals, min(), decimals, max(), values.size());
  }
};

// The program started in a home of its own, driven through XTest; pixels read from the root.
class Road {
 public:
  Road(Display *display, QImage picture, std::vector<QRect> monitors)
      : mDisplay(display), mPicture(std::move(picture)), mMonitors(std::move(monitors)) {
    const QSize root = mPicture.size();
    if (mMonitors.empty()) mMonitors.push_back(QRect(QPoint(), root));
    // A point low on each display, in the picture's light sky: the darkened selector shows
    // there at once, and neither the pointer nor the panel covers it.
    for (const QRect &m : mMonitors) mProbes.push_back(QPoint(m.x() + 8, m.bottom() - 8));
    // A small window where the pointer rests: the selector offers it and darkens the rest (on
    // the bare desktop it would offer the whole display, drawn as it is). A click beside it
    // selects the whole display.
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x8040c0;
    attributes.override_redirect = True;
    const QRect window(mMonitors.front().center() - QPoint(100, 75), QSize(200, 150));
    XMapRaised(mDisplay,
               XCreateWindow(mDisplay, DefaultRootWindow(mDisplay), window.x(), window.y(), 200,
                             150, 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWOverrideRedirect, &attributes));
    XSync(mDisplay, False);
  }
  ~Road() { stop(); }

  // `pinned`: on the two cores scrot runs on.
  bool start(bool pinned = false) {
    stop();
    mHome = std::make_unique<QTemporaryDir>();
    QDir home(mHome->path());
    home.mkpath("config/vesk");
    home.mkpath("run");
    QFile::setPermissions(home.filePath("run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile prefs(home.filePath("config/vesk/com.holVane.vesk.plist"));
    if (!prefs.open(QIODevice::WriteOnly)) return false;
    prefs.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>LaunchCount</key><integer>0</integer>
<key>UserAllowsSendingStats</key><integer>0</integer><key>SkipSplashScreen</key><true/></dict></plist>
)");
    prefs.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_STATE_HOME", home.filePath("state"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    mProgram.setProcessEnvironment(env);
    mProgram.setStandardOutputFile(QProcess::nullDevice());
    mProgram.setStandardErrorFile(QProcess::nullDevice());
    movePointer(mMonitors.front().center());
    // Another build of the program (an earlier one, to compare) through VESK_BENCH_PROGRAM.
    const QString program =
        qEnvironmentVariable("VESK_BENCH_PROGRAM", QString::fromUtf8(VESK_PROGRAM));
    if (pinned)
      mProgram.start("taskset", {"-c", benchCores(), program});
    else
      mProgram.start(program, {});
    if (!mProgram.waitForStarted()) return false;
    QElapsedTimer timer;
    timer.start();
    while (!log().contains("Set-up finished")) {
      if (timer.elapsed() > 60000 || mProgram.state() == QProcess::NotRunning) return false;
      QThread::msleep(20);
    }
    mDesktop = probePixels();
    return true;
  }

  void stop() {
    if (mProgram.state() == QProcess::NotRunning) return;
    mProgram.terminate();
    if (!mProgram.waitForFinished(5000)) mProgram.kill();
    mProgram.waitForFinished();
  }

  QByteArray log() const {
    QFile file(QDir(mHome->path()).filePath("state/vesk/logs/Vesk.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The hot key to the selector drawn on every display, in ms; nothing when it never shows.
  std::optional<double> hotKeyToSelector() {
    QElapsedTimer timer;
    pressKeys({XK_Control_L, XK_Shift_L, XK_1}, &timer);
    if (!waitUntil([&] { return allProbesDiffer(); }, 10000)) return std::nullopt;
    return msSince(timer);
  }

  // Escape, then until the desktop shows again.
  bool cancelSelector() {
    pressKeys({XK_Escape});
    const bool gone = waitUntil([&] { return probePixels() == mDesktop; }, 10000);
    QThread::msleep(200);
    return gone;
  }

  // The program while the selector is up and the pointer still, a second after it was drawn, in
  // `rounds` windows of `seconds` each: its CPU in % of one core, and how often its threads wake
  // (voluntary context switches) a second.
  void idleWhileStill(int rounds, int seconds, Series &cpuPercent, Series &wakeUps) {
    QThread::msleep(1000);
    for (int i = 0; i < rounds; ++i) {
      const ThreadTotals before = threadTotals();
      QElapsedTimer timer;
      timer.start();
      QThread::sleep(seconds);
      const ThreadTotals after = threadTotals();
      const double elapsed = double(timer.nsecsElapsed());
      cpuPercent.add(100.0 * double(after.cpuNs - before.cpuNs) / elapsed);
      wakeUps.add(double(after.switches - before.switches) / (elapsed / 1e9));
    }
  }

  // The program's resident memory now, in MB: "VmRSS (anonymous RssAnon, shared RssShmem)".
  QString residentMemory() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(mProgram.processId()));
    if (!status.open(QIODevice::ReadOnly)) return QStringLiteral("unknown");
    QMap<QByteArray, double> kb;
    for (const QByteArray &line : status.readAll().split('\n')) {
      const int colon = line.indexOf(':');
      if (colon > 0)
        kb.insert(line.left(colon),
                  line.mid(colon + 1).simplified().split(' ').value(0).toDouble());
    }
    return QStringLiteral("%1 MB (anonymous %2 MB, shared %3 MB)")
        .arg(kb.value("VmRSS") / 1024, 0, 'f', 0)
        .arg(kb.value("RssAnon") / 1024, 0, 'f', 0)
        .arg(kb.value("RssShmem") / 1024, 0, 'f', 0);
  }

  struct StillTimes {
    double releaseToPanel = 0;
    double clickToPng = 0;
    double releaseToPng = 0;
    double clickToEditorMapped = 0;
    double clickToEditor = 0;   // its first paint on the screen
    // From just before the click to a second after the editor shows.
    vesk::bench::GuiAnswers::Figures answers;
  };
  // With the selector up: a click on the bare desktop (the whole display), the panel drawn, a
  // click on "Capture an Image", the PNG in "New Captures", the image editor drawn.
  std::optional<StillTimes> fullScreenStill() {
    const QPoint at = mMonitors.front().topLeft() + QPoint(mMonitors.front().width() * 3 / 10, 20);
    movePointer(at);
    QThread::msleep(150);
    const QDir captures(QDir(mHome->path()).filePath("cache/vesk/tmp/New Captures"));
    XTestFakeButtonEvent(mDisplay, 1, True, CurrentTime);
    XSync(mDisplay, False);
    QThread::msleep(60);
    QElapsedTimer release;
    XTestFakeButtonEvent(mDisplay, 1, False, CurrentTime);
    XSync(mDisplay, False);
    release.start();
    const auto released = vesk::bench::Clock::now();
    StillTimes times;
    // The panel: mapped, and its image button drawn over the selector.
    QPoint button;
    if (!waitUntil(
            [&] {
              const std::optional<QRect> panel = viewableWindow("Capture Controls");
              if (!panel) return false;
              // The first of its buttons: 8 + 4 points in, 40 x 30; drawn once it shows neither the
              // picture nor its darkened grey.
              button = panel->topLeft() + QPoint(12 + 20, 10 + 15);
              const QRgb desktop = mPicture.pixel(button) & 0xffffff;
              const int grey = qGray(desktop) / 2;
              const unsigned long pixel = rootPixel(button);
              return pixel != desktop && pixel != (qRgb(grey, grey, grey) & 0xffffff);
            },
            10000)) {
      return std::nullopt;
    }
    times.releaseToPanel = msSince(release);
    movePointer(button);
    // The selector's windows stay (hidden) for the program's life: a target for the pings.
    const std::optional<unsigned long> selector = window("Select Capture Area", false);
    if (!selector || !captures.exists()) return std::nullopt;
    // From here on the bench only waits for what the X server and the kernel tell it.
    vesk::bench::GuiAnswers answers(*selector);
    vesk::bench::FileArrival png(captures.path(), ".png");
    // The editor drawn: its frame at the left edge and the capture in the middle.
    vesk::bench::ShowingProbe editor("Image Editor", [](QSize size) {
      return std::vector<QPoint>{QPoint(4, size.height() / 2),
                                 QPoint(size.width() / 2, size.height() / 2)};
    });
    if (!png.watching() || !editor.watching()) return std::nullopt;
    QThread::msleep(20);
    XTestFakeButtonEvent(mDisplay, 1, True, CurrentTime);
    XTestFakeButtonEvent(mDisplay, 1, False, CurrentTime);
    XSync(mDisplay, False);
    const auto clicked = vesk::bench::Clock::now();
    const auto written = png.waitForFirst(std::chrono::seconds(20));
    const auto shown = editor.waitUntilDrawn(std::chrono::seconds(20));
    if (!written || !shown) return std::nullopt;
    times.clickToPng = vesk::bench::msBetween(clicked, *written);
    times.releaseToPng = times.clickToPng + vesk::bench::msBetween(released, clicked);
    times.clickToEditorMapped = vesk::bench::msBetween(clicked, shown->mapped);
    times.clickToEditor = vesk::bench::msBetween(clicked, shown->drawn);
    QThread::msleep(1000);
    times.answers = answers.figures();
    // What the damage said, on the screen: the frame drawn where the picture showed before.
    const QPoint frame = shown->frame.topLeft() + QPoint(4, shown->frame.height() / 2);
    if (rootPixel(frame) == (mPicture.pixel(frame) & 0xffffff))
      std::fprintf(stderr, "capture bench: the editor's frame is not on the screen\n");
    if (qEnvironmentVariableIsSet("VESK_BENCH_TIMELINE")) printTimeline(clicked, *shown, times);
    return times;
  }

  // scrot's whole run writing the same screen, in ms.
  static std::optional<double> scrot(const QString &path) {
    QElapsedTimer timer;
    timer.start();
    QProcess scrot;
    scrot.start("taskset", {"-c", benchCores(), "scrot", "-o", path});
    if (!scrot.waitForFinished(30000) || scrot.exitCode() != 0) return std::nullopt;
    return msSince(timer);
  }

 private:
  // One round on the monotonic clock (CLOCK_MONOTONIC, as perf record -k mono), to lay beside a
  // timeline of the program and the X server: the click, and the rest in ms after it.
  static void printTimeline(vesk::bench::Clock::time_point clicked,
                            const vesk::bench::ShowingProbe::Showing &shown,
                            const StillTimes &times) {
    const auto after = [&](vesk::bench::Clock::time_point t) {
      return vesk::bench::msBetween(clicked, t);
    };
    const auto &answers = times.answers;
    std::printf("  timeline: click at %.6f s; editor mapped +%.1f, drawn +%.1f ms; longest GUI "
                "wait +%.1f..+%.1f ms;",
                std::chrono::duration<double>(clicked.time_since_epoch()).count(),
                after(shown.mapped), after(shown.drawn), after(answers.longestGui.from),
                after(answers.longestGui.to));
    std::printf(" X server busy");
    for (const auto &stall : answers.serverStalls)
      std::printf(" +%.1f..+%.1f", after(stall.from), after(stall.to));
    std::printf(" ms\n");
  }

  void movePointer(QPoint to) {
    XTestFakeMotionEvent(mDisplay, -1, to.x(), to.y(), CurrentTime);
    XSync(mDisplay, False);
  }

  void pressKeys(std::initializer_list<KeySym> keys, QElapsedTimer *timer = nullptr) {
    std::vector<KeyCode> codes;
    for (KeySym sym : keys) codes.push_back(XKeysymToKeycode(mDisplay, sym));
    for (KeyCode k : codes) XTestFakeKeyEvent(mDisplay, k, True, CurrentTime);
    XSync(mDisplay, False);
    if (timer != nullptr) timer->start();
    for (auto k = codes.rbegin(); k != codes.rend(); ++k)
      XTestFakeKeyEvent(mDisplay, *k, False, CurrentTime);
    XSync(mDisplay, False);
  }

  unsigned long rootPixel(QPoint at) {
    XImage *image =
        XGetImage(mDisplay, DefaultRootWindow(mDisplay), at.x(), at.y(), 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel;
  }

  std::vector<unsigned long> probePixels() {
    std::vector<unsigned long> pixels;
    for (const QPoint &p : mProbes) pixels.push_back(rootPixel(p));
    return pixels;
  }

  bool allProbesDiffer() {
    const std::vector<unsigned long> now = probePixels();
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (now[i] == mDesktop[i]) return false;
    }
    return true;
  }

  // The frame of the viewable top-level window with this name (no window manager runs here).
  std::optional<QRect> viewableWindow(const char *name) {
    std::optional<QRect> frame;
    window(name, true, &frame);
    return frame;
  }

  // The first top-level window with this name, viewable or (`viewable` false) any; its frame.
  std::optional<unsigned long> window(const char *name, bool viewable,
                                      std::optional<QRect> *frame = nullptr) {
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &root, &parent, &children, &count))
      return std::nullopt;
    std::optional<unsigned long> found;
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(mDisplay, children[i], &attributes) ||
          (viewable && attributes.map_state != IsViewable))
        continue;
      char *title = nullptr;
      if (XFetchName(mDisplay, children[i], &title) && title != nullptr) {
        if (qstrcmp(title, name) == 0) {
          found = children[i];
          if (frame != nullptr)
            *frame = QRect(attributes.x, attributes.y, attributes.width, attributes.height);
        }
        XFree(title);
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  static bool waitUntil(const std::function<bool()> &done, int limitMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      if (timer.elapsed() > limitMs) return false;
      QThread::usleep(300);
    }
    return true;
  }

  // CPU time (nanoseconds, from the scheduler) and voluntary context switches summed over the
  // program's threads: clock ticks of /proc/<pid>/stat count in steps of 10 ms, too coarse for an
  // idle program.
  struct ThreadTotals {
    long long cpuNs = 0;
    long long switches = 0;
  };
  ThreadTotals threadTotals() const {
    ThreadTotals totals;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(mProgram.processId()));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QFile schedstat(tasks.filePath(task + "/schedstat"));
      if (schedstat.open(QIODevice::ReadOnly))
        totals.cpuNs += schedstat.readAll().split(' ').value(0).toLongLong();
      QFile status(tasks.filePath(task + "/status"));
      if (!status.open(QIODevice::ReadOnly)) continue;
      for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:"))
          totals.switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
      }
    }
    return totals;
  }

  Display *mDisplay;
  QImage mPicture;
  std::vector<QRect> mMonitors;
  std::vector<QPoint> mProbes;
  std::vector<unsigned long> mDesktop;
  std::unique_ptr<QTemporaryDir> mHome;
  QProcess mProgram;
};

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
