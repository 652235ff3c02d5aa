// What the program costs the X server, and how it answers, while it keeps the contents of the
// other programs' windows that show beneath its own (so a capture that hides the sun or a toast
// holds what lay beneath at once), next to the same desktop without the program:
//  - the pictures the server holds (XRes: the pixmap bytes of every client; a window the server
//    keeps whole counts for the client that made it) with ten screen-sized windows stacked beneath
//    the sun, and with ten small windows away from the program's windows;
//  - how often the program wakes while a window elsewhere is dragged (60 steps a second);
//  - the hot key to the selector drawn while another client maps and destroys windows as fast as
//    it can, next to the hot key with no such client.
// No window manager runs: the bench lowers its windows beneath the program's, as one would keep the
// sun above them. On a private Xvfb of 1920x1080 (VESK_BENCH_ROOT=WxH another size). Usage:
// RetainedContentsBench [rounds] (default 7); VESK_BENCH_PROGRAM=<path> another build of the
// program.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "CaptureRoad.h"
// After Qt's headers: Xlib's macros would spoil them.
#include "BenchDesktop.h"
#include <X11/extensions/XRes.h>

#include <atomic>
#include <cstdio>
#include <stop_token>
#include <thread>
#include <vector>

namespace {

using vesk::bench::Road;
using vesk::bench::Series;
using vesk::bench::Server;

// The pictures the server holds for all its clients, in MiB.
double serverPixmapMiB(Display *display) {
  int count = 0;
  XResClient *clients = nullptr;
  if (!XResQueryClients(display, &count, &clients)) return NAN;
  unsigned long total = 0;
  for (int i = 0; i < count; ++i) {
    unsigned long bytes = 0;
    if (XResQueryClientPixmapBytes(display, clients[i].resource_base, &bytes)) total += bytes;
  }
  XFree(clients);
  return double(total) / (1024.0 * 1024.0);
}

// Another program's windows, mapped and lowered beneath every other window, the first lowest.
class OtherWindows {
 public:
  OtherWindows(Display *display, const std::vector<QRect> &areas) : mDisplay(display) {
    for (const QRect &area : areas) {
      const Window window =
          XCreateSimpleWindow(display, DefaultRootWindow(display), area.x(), area.y(),
                              unsigned(area.width()), unsigned(area.height()), 0, 0, 0xe0e0e0);
      XMapWindow(display, window);
      mWindows.push_back(window);
    }
    for (auto window = mWindows.rbegin(); window != mWindows.rend(); ++window)
      XLowerWindow(display, *window);
    XSync(display, False);
  }
  Window first() const { return mWindows.front(); }
  ~OtherWindows() {
    for (const Window window : mWindows) XDestroyWindow(mDisplay, window);
    XSync(mDisplay, False);
  }

 private:
  Display *mDisplay;
  std::vector<Window> mWindows;
};

// A client that maps and destroys windows as fast as it can, on its own connection and thread;
// how many a second it made.
class FastMapper {
 public:
  explicit FastMapper(QRect area)
      : mThread([this, area](std::stop_token stop) {
          Display *display = XOpenDisplay(nullptr);
          if (display == nullptr) return;
          QElapsedTimer timer;
          timer.start();
          while (!stop.stop_requested()) {
            for (int i = 0; i < 64; ++i) {
              const Window window =
                  XCreateSimpleWindow(display, DefaultRootWindow(display), area.x(), area.y(),
                                      unsigned(area.width()), unsigned(area.height()), 0, 0, 0);
              XMapWindow(display, window);
              XDestroyWindow(display, window);
            }
            XSync(display, False);
            mMade.fetch_add(64);
            mPerSecond.store(double(mMade.load()) * 1000.0 /
                             double(std::max<qint64>(1, timer.elapsed())));
          }
          XCloseDisplay(display);
        }) {}
  double perSecond() const { return mPerSecond.load(); }

 private:
  std::atomic<long> mMade{0};
  std::atomic<double> mPerSecond{0};
  std::jthread mThread;
};

struct Scene {
  const char *name;
  std::vector<QRect> windows;
};

std::vector<Scene> scenes(QSize root) {
  Scene stacked{"ten screen-sized windows stacked beneath the sun", {}};
  Scene elsewhere{"ten small windows away from the program's", {}};
  for (int i = 0; i < 10; ++i) {
    stacked.windows.push_back(QRect(QPoint(), root));
    // The sun docks in the top right corner: these fill the bottom left.
    elsewhere.windows.push_back(
        QRect(20 + (i % 5) * 140, root.height() / 2 + (i / 5) * 200, 320, 240));
  }
  return {stacked, elsewhere};
}

// The server's pictures with each scene shown, in MiB, after `settleMs`.
std::vector<double> picturesOfScenes(Display *display, QSize root, int settleMs) {
  std::vector<double> held;
  for (const Scene &scene : scenes(root)) {
    OtherWindows shown(display, scene.windows);
    QThread::msleep(settleMs);
    held.push_back(serverPixmapMiB(display));
  }
  return held;
}

int run(Display *display, const QImage &picture, int rounds) {
  const QSize root = picture.size();
  Road road(display, picture, {});
  const std::vector<double> without = picturesOfScenes(display, root, 500);
  if (!road.start()) {
    std::fprintf(stderr, "retained contents bench: the program did not start\n");
    return 1;
  }
  QThread::msleep(3000);
  const double idle = serverPixmapMiB(display);
  // Longer than the program takes to let go of windows no longer beneath its own.
  const std::vector<double> with = picturesOfScenes(display, root, 4000);
  std::printf("server pixmaps (MiB), the program at rest with nothing beneath it: %.1f\n", idle);
  const std::vector<Scene> shown = scenes(root);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    std::printf("%-52s without %6.1f  with %6.1f  added %6.1f MiB\n", shown[i].name, without[i],
                with[i], with[i] - without[i]);
  }

  // A window dragged elsewhere, 60 steps a second, next to the same seconds with nothing moving:
  // how often the program's threads wake.
  const auto wakeUps = [&](bool dragging) {
    OtherWindows dragged(display, {QRect(20, root.height() / 2, 320, 240)});
    const Window window = dragged.first();
    QThread::msleep(500);
    const Road::ThreadTotals before = road.threadTotals();
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < 180; ++step) {
      if (dragging) {
        XMoveWindow(display, window, 20 + (step % 60) * 4, root.height() / 2);
        XSync(display, False);
      }
      QThread::usleep(16667);
    }
    const Road::ThreadTotals after = road.threadTotals();
    return double(after.switches - before.switches) * 1000.0 / double(timer.elapsed());
  };
  const double still = wakeUps(false);
  const double dragged = wakeUps(true);
  std::printf("program wake-ups a second: nothing moving %.1f, a window dragged elsewhere %.1f\n",
              still, dragged);

  Series bare, flooded;
  double made = 0;
  for (int i = 0; i < rounds; ++i) {
    if (auto ms = road.hotKeyToSelector()) bare.add(*ms);
    road.cancelSelector();
    {
      FastMapper mapper(QRect(root.width() / 3, root.height() / 3, 200, 150));
      QThread::msleep(1000);
      if (auto ms = road.hotKeyToSelector()) {
        flooded.add(*ms);
      } else {
        std::fprintf(stderr, "retained contents bench: round %d: no selector within 10 s\n", i);
      }
      made = mapper.perSecond();
      road.cancelSelector();
    }
    QThread::msleep(300);
  }
  road.stop();
  bare.print("hot key to selector (ms)");
  flooded.print("  with a client mapping (ms)");
  std::printf("  that client's windows a second: %.0f\n", made);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
  QSize root(1920, 1080);
  if (const QByteArray size = qgetenv("VESK_BENCH_ROOT"); !size.isEmpty()) {
    const QList<QByteArray> parts = size.split('x');
    if (parts.size() == 2) root = QSize(parts[0].toInt(), parts[1].toInt());
  }
  Server server;
  if (!server.start(root, {})) {
    std::fprintf(stderr, "retained contents bench: Xvfb failed\n");
    return 1;
  }
  // The bench only paints its picture; the program gets its X server through its environment.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  Display *display = XOpenDisplay(nullptr);
  const QImage picture = vesk::bench::desktopPicture(root);
  if (display == nullptr || !vesk::bench::setRootBackground(display, picture)) {
    std::fprintf(stderr, "retained contents bench: no 24-bit X server\n");
    return 1;
  }
  const int status = run(display, picture, rounds);
  XCloseDisplay(display);
  std::fflush(stdout);
  return status;
}
