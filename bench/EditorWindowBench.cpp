// The image editor's window on a 5120 x 2880 capture holding 50 graphics, on an X server without a
// compositor (a private Xvfb): one move of a dragged graphic, from the mouse event to the window
// painted and flushed to the server, as a user sees it; with the program's CPU over the drag.
// EditorCanvasBench measures the canvas alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <ctime>
#include <memory>

#include "EditorBenchScene.h"
#include "core/CaptureInfo.h"
#include "editors/canvas/ImageEditorView.h"
#include "editors/controller/ImageEditorController.h"
#include "editors/frame/ClippingEditorDelegate.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
// Last: its macros would clash with the names above.
#include <X11/Xlib.h>

namespace {

using namespace vesk;
using namespace vesk::bench;

struct NullHost : ClippingEditorDelegate {
  explicit NullHost(ProfileManager &profiles) : profiles(profiles) {}
  void shareCapture(const CaptureInfo::Ptr &, const QString &, bool,
                    ClippingEditorController *) override {}
  void editorDoneWithFilePath(const QString &, ClippingEditorController *) override {}
  ProfileManager &profileManager() override { return profiles; }
  void displayToastWithTitle(const QString &, const QString &) override {}
  ProfileManager &profiles;
};

void settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_DragGraphicInEditorWindow(benchmark::State &state) {
  QTemporaryDir dir;
  const QString file = dir.filePath("capture.png");
  if (!makeCapture().save(file)) {
    state.SkipWithError("the capture could not be written");
    return;
  }
  ProfileLoader loader;
  ProfileManager profiles(loader);
  NullHost host(profiles);
  auto capture = CaptureInfo::create();
  capture->setFilePath(file);
  capture->setSize(QSizeF(kCapture));
  std::unique_ptr<ImageEditorController> editor =
      ImageEditorController::initWithCapture(capture, QPointF(), &host);
  if (!editor) {
    state.SkipWithError("no editor");
    return;
  }
  addGraphics(editor->model());
  ImageEditorView *canvas = editor->canvas();
  canvas->update();
  settle(1500);
  QWidget *window = canvas->window();
  Display *display = qApp->nativeInterface<QNativeInterface::QX11Application>()->display();

  // The topmost graphic (a note) pressed in its middle, then moved back and forth.
  const HVNEditorGraphic::Ptr top = editor->model().graphics().back();
  QPointF at = top->bounds().center() * canvas->scaleFactor();
  const auto send = [&](QEvent::Type type, QPointF point) {
    QMouseEvent event(type, point, canvas->mapToGlobal(point), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
  };
  send(QEvent::MouseMove, at);
  send(QEvent::MouseButtonPress, at);
  if (!canvas->selectedObject()) {
    state.SkipWithError("the press took no graphic");
    return;
  }
  const HVNEditorGraphic::Ptr dragged = canvas->selectedObject();
  const QRectF start = dragged->bounds();
  int step = 0;
  double cpu = 0;
  for (auto _ : state) {
    const QPointF delta = (step++ / 40) % 2 ? QPointF(-3, -2) : QPointF(3, 2);
    at += delta;
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = threadCpuMs();
    send(QEvent::MouseMove, at);
    // The posted update request: the window repaints what changed and flushes it to the server.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    XSync(display, False);
    cpu += threadCpuMs() - cpuBefore;
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
  }
  send(QEvent::MouseButtonRelease, at);
  if (dragged->bounds() == start) state.SkipWithError("the graphic did not move");
  state.counters["moved_px"] = dragged->bounds().x() - start.x();
  state.counters["window_w"] = window->width();
  state.counters["scale"] = canvas->scaleFactor();
  state.counters["gui_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char **argv) {
  // A private X server without a compositor, as on a plain X desktop.
  QProcess xvfb;
  xvfb.start("Xvfb",
             {"-displayfd", "1", "-screen", "0", "2560x1600x24", "-nolisten", "tcp", "-noreset"});
  if (!xvfb.waitForStarted() || !xvfb.waitForReadyRead(10000)) {
    std::fprintf(stderr, "editor window bench: no Xvfb\n");
    return 1;
  }
  qputenv("DISPLAY", ":" + xvfb.readLine().trimmed());
  qputenv("QT_QPA_PLATFORM", "xcb");
  QTemporaryDir home;
  for (const char *name :
       {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    qputenv(name, home.path().toLocal8Bit());
  }
  int status = 0;
  {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("DragGraphicInEditorWindow", BM_DragGraphicInEditorWindow)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(200);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  xvfb.kill();
  xvfb.waitForFinished();
  return status;
}
