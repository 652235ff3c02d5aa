// The launcher's cost at rest and while the pointer hovers: how often the idle sun wakes the
// process, and how long one animation frame of the hovered sun takes to draw.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "core/DefaultsKeys.h"
#include "platform/UserDefaults.h"
#include "launcher/LauncherProtocol.h"
#include "launcher/SunLauncher.h"
#include "launcher/SunView.h"

namespace {

struct QuietController : vesk::LauncherProtocol {
  void selectionShouldShow() override {}
  void binShouldShow() override {}
  void moreballShouldShow() override {}
  void splashHasFinished() override {}
};

// The context switches of all the process's threads so far: every wake-up from a sleep is a
// voluntary one (Qt's X connection reader runs on a thread of its own).
long voluntarySwitches() {
  long total = 0;
  for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
    if (!status.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray &line : status.readAll().split('\n')) {
      if (line.startsWith("voluntary_ctxt_switches:")) total += line.mid(24).trimmed().toLong();
    }
  }
  return total;
}

struct Launcher {
  QTemporaryDir home;
  vesk::UserDefaults defaults{home.filePath("prefs.plist")};
  QuietController controller;
  QPointF pointer{640, 400};
  std::unique_ptr<vesk::SunLauncher> launcher;

  Launcher() {
    defaults.setBool(true, vesk::OvlUDSkipSplashScreen);
    const std::vector<vesk::ScreenFrame> screens{{QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 800), 0}};
    launcher = std::make_unique<vesk::SunLauncher>(
        controller, defaults, vesk::SunLauncher::HideUpdateMenuItem::Yes,
        vesk::SunLauncher::Environment{.screens = [screens] { return screens; },
                                       .pointer = [this] { return pointer; },
                                       .confirmStopUpload = {},
                                       .stopRefused = {},
                                       .clock = {},
                                       .trayAvailable = {}});
  }
};

void runEventLoop(int ms) {
  QEventLoop loop;
  // Precise, so the measured span is the one asked for (a long single shot is otherwise coarse).
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// The sun at rest, pointer away: wake-ups of the whole process per second.
void BM_IdleLauncherWakes(benchmark::State &state) {
  Launcher l;
  runEventLoop(1500);   // settle after start-up
  for (auto _ : state) {
    const int ticks = l.launcher->refreshTicks();
    const long before = voluntarySwitches();
    QElapsedTimer timer;
    timer.start();
    runEventLoop(10000);
    const double seconds = double(timer.elapsed()) / 1000;
    state.counters["wakes_per_s"] = double(voluntarySwitches() - before) / seconds;
    state.counters["timer_ticks_per_s"] = double(l.launcher->refreshTicks() - ticks) / seconds;
  }
}
BENCHMARK(BM_IdleLauncherWakes)->Iterations(1)->Unit(benchmark::kSecond);

// One frame while the pointer hovers over the open sun: weigh the states, blend, draw.
void BM_HoverFrame(benchmark::State &state) {
  Launcher l;
  vesk::SunView *view = l.launcher->sunView();
  l.launcher->handleClick("before click");   // open, the balls out
  int xDir = 0, yDir = 0;
  const QPointF sun = l.launcher->getLauncherScreenPos(xDir, yDir);
  // Drawn into an image as the window's backing store would be.
  QImage canvas(view->size() * view->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
  canvas.setDevicePixelRatio(view->devicePixelRatioF());
  int frame = 0;
  for (auto _ : state) {
    // The pointer wanders over the balls, so the pose keeps changing.
    l.pointer = sun + QPointF(-60 - (frame % 40), -30 - (frame % 50));
    ++frame;
    view->advanceAnimation();
    canvas.fill(Qt::transparent);
    view->render(&canvas);
  }
}
BENCHMARK(BM_HoverFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
