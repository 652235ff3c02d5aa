// The history window over a large history: how soon its first thumbnails are drawn, what a frame
// of scrolling costs, what the thumbnails hold in memory, against decoding every item's thumbnail
// as the history once did when its window opened, and how long each key and click of the grid
// keeps the GUI thread, with the screen reader's bridge on when the run has one.
#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <functional>

#include "HistoryBenchData.h"
#include "history/Bin.h"
#include "history/BinThumbnailCache.h"
#include "history/BinView.h"
#include "history/BinWindow.h"

namespace {

using namespace vesk;
using bench::heapBytesInUse;
using bench::historyOf;

std::unique_ptr<Bin> readyBin(int count) {
  historyOf(count).activate();
  auto bin = std::make_unique<Bin>();
  (void)bin->historyIsAvailable();
  return bin;
}

// From the History ball (the window made and displayed) to the first rows' thumbnails drawn. Reported: the heap the open window holds.
void BM_BinShouldShowToFirstThumbnails(benchmark::State &state) {
  const int count = int(state.range(0));
  auto bin = readyBin(count);
  double heldBytes = 0;
  double decoded = 0;
  for (auto _ : state) {
    const long before = heapBytesInUse();
    BinWindow window(*bin, nullptr);
    window.display();
    window.binView().repaint();
    while (window.thumbnailCache().decodedCount() < 15) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    window.binView().repaint();
    state.PauseTiming();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    heldBytes = double(heapBytesInUse() - before);
    decoded = double(window.thumbnailCache().decodedCount());
    window.closeBin();
    state.ResumeTiming();
  }
  state.counters["items"] = count;
  state.counters["window_heap_MB"] = heldBytes / 1e6;
  state.counters["thumbnails_decoded"] = decoded;
}
BENCHMARK(BM_BinShouldShowToFirstThumbnails)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// From the History ball to the window on screen and painted over a large history, the GUI thread
// blocked all the while: the first display (the controller makes the window then), a later one,
// and a later one after a capture was added while the window was closed (the grid laid out again).
void BM_BinWindowAppears(benchmark::State &state) {
  enum Mode { First, Again, AfterAnAdd };
  const int count = int(state.range(0));
  const auto mode = Mode(state.range(1));
  auto bin = readyBin(count);
  QImage capture(640, 400, QImage::Format_RGB32);
  capture.fill(qRgb(30, 120, 60));
  std::unique_ptr<BinWindow> window;
  if (mode != First) {
    window = std::make_unique<BinWindow>(*bin, nullptr);
    window->display();
    window->closeBin();
  }
  for (auto _ : state) {
    if (mode == First) window = std::make_unique<BinWindow>(*bin, nullptr);
    window->display();
    while (!window->windowHandle() || !window->windowHandle()->isExposed()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    window->repaint();
    state.PauseTiming();
    window->closeBin();
    if (mode == First) window.reset();
    if (mode == AfterAnAdd) {
      const auto path = bin->tempImageFilepath();
      auto record = CaptureInfo::create();
      if (path && capture.save(*path)) record->setFilePath(*path);
      record->setSize(capture.size());
      if (!bin->addItemWithCaptureInfo(record)) state.SkipWithError("the capture was not added");
    }
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["items"] = count;
}
BENCHMARK(BM_BinWindowAppears)
    ->ArgNames({"items", "mode"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// One frame of scrolling by 40 points: the exposed cells drawn with their thumbnails and shadows.
void BM_ScrollFrame(benchmark::State &state) {
  auto bin = readyBin(int(state.range(0)));
  BinWindow window(*bin, nullptr);
  window.display();
  BinView &view = window.binView();
  auto *area = qobject_cast<QScrollArea *>(view.parentWidget()->parentWidget());
  QImage frame(area->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  int y = 0;
  for (auto _ : state) {
    y = (y + 40) % int(view.height() - area->viewport()->height());
    area->verticalScrollBar()->setValue(y);
    QCoreApplication::processEvents();
    QPainter painter(&frame);
    view.render(&painter, QPoint(), QRegion(QRect(0, y, view.width(), area->viewport()->height())));
  }
  state.counters["cache_size"] = double(window.thumbnailCache().size());
  state.counters["frames_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScrollFrame)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each key and click of the grid, one after the other as a user gives them, timed from the event
// sent to the view until the GUI thread has drawn what it changed (and, with the bridge, told
// assistive tools); Shift+End and Shift+Home select every item. Reported per step: the longest
// of the iterations, in ms; "bridge" says whether the AT-SPI bridge was on (scripts/bench gives
// this benchmark an accessibility bus and X).
void BM_GridKeysAndClicks(benchmark::State &state) {
  const int count = int(state.range(0));
  auto bin = readyBin(count);
  BinWindow window(*bin, nullptr);
  window.display();
  while (!window.windowHandle() || !window.windowHandle()->isExposed())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  BinView &view = window.binView();
  if (view.grid().cells().size() != std::size_t(count)) {
    state.SkipWithError("the grid does not show every item");
    return;
  }
  const auto drain = [] {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  };
  const auto key = [&view](int code, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent press(QEvent::KeyPress, code, modifiers);
    QCoreApplication::sendEvent(&view, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers);
    QCoreApplication::sendEvent(&view, &release);
  };
  const auto click = [&view](int index, Qt::KeyboardModifiers modifiers = {}) {
    const QPointF at = view.grid().cells()[std::size_t(index)]->thumbnailCenter();
    const QPointF global = view.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QCoreApplication::sendEvent(&view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QCoreApplication::sendEvent(&view, &release);
  };
  const auto hover = [&view](int index) {
    const QPointF at = view.grid().cells()[std::size_t(index)]->thumbnailCenter();
    QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(&view, &move);
  };
  const int last = count - 1;
  const int columns = view.grid().columns();
  struct Step {
    const char *name;
    std::function<void()> act;
  };
  const std::vector<Step> steps = {
      {"click", [&] { click(0); }},
      {"Right", [&] { key(Qt::Key_Right); }},
      {"Down", [&] { key(Qt::Key_Down); }},
      {"Left", [&] { key(Qt::Key_Left); }},
      {"Up", [&] { key(Qt::Key_Up); }},
      {"End", [&] { key(Qt::Key_End); }},
      {"Home", [&] { key(Qt::Key_Home); }},
      {"Shift+End", [&] { key(Qt::Key_End, Qt::ShiftModifier); }},
      {"click_after_Shift+End", [&] { click(last); }},
      {"hover_selected", [&] { hover(last - 1); }},
      {"Shift+Home", [&] { key(Qt::Key_Home, Qt::ShiftModifier); }},
      {"Shift+Right", [&] { key(Qt::Key_Right, Qt::ShiftModifier); }},
      {"Shift+Down", [&] { key(Qt::Key_Down, Qt::ShiftModifier); }},
      {"Space_out", [&] { key(Qt::Key_Space); }},
      {"Ctrl+Right", [&] { key(Qt::Key_Right, Qt::ControlModifier); }},
      {"Ctrl+Left", [&] { key(Qt::Key_Left, Qt::ControlModifier); }},
      {"Space_in", [&] { key(Qt::Key_Space); }},
      {"shift-click_in", [&] { click(columns - 1, Qt::ShiftModifier); }},
      {"shift-click_out", [&] { click(columns - 1, Qt::ShiftModifier); }},
      {"Ctrl+End", [&] { key(Qt::Key_End, Qt::ControlModifier); }},
      {"Ctrl+Home", [&] { key(Qt::Key_Home, Qt::ControlModifier); }},
      {"Shift+End_again", [&] { key(Qt::Key_End, Qt::ShiftModifier); }},
      {"End_unselecting_all", [&] { key(Qt::Key_End); }},
      {"Home_again", [&] { key(Qt::Key_Home); }},
      {"Right_again", [&] { key(Qt::Key_Right); }},
      {"Shift+End_from_the_second", [&] { key(Qt::Key_End, Qt::ShiftModifier); }},
      {"click_unselecting_all", [&] { click(0); }},
      {"hover", [&] { hover(1); }},
  };
  std::vector<double> longest(steps.size(), 0);
  for (auto _ : state) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      drain();
      QElapsedTimer timer;
      timer.start();
      steps[i].act();
      drain();
      longest[i] = std::max(longest[i], timer.nsecsElapsed() / 1e6);
    }
    state.PauseTiming();
    const auto selected = view.grid().selectedItems();
    if (selected.size() != 1 || selected.front() != view.grid().cells().front()->binItem()) {
      state.SkipWithError("the last click did not leave the first cell alone selected");
      break;
    }
    view.deselectAll();
    drain();
    state.ResumeTiming();
  }
  double slowest = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    state.counters[std::string("ms_") + steps[i].name] = longest[i];
    slowest = std::max(slowest, longest[i]);
  }
  state.counters["slowest_ms"] = slowest;
  state.counters["items"] = count;
  state.counters["bridge"] = QAccessible::isActive() ? 1 : 0;
  window.closeBin();
}
BENCHMARK(BM_GridKeysAndClicks)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The former opening: every item's small thumbnail decoded on a thread and kept by its item.
void BM_PreloadEveryThumbnail(benchmark::State &state) {
  const int count = int(state.range(0));
  auto bin = readyBin(count);
  double heldBytes = 0;
  for (auto _ : state) {
    const long before = heapBytesInUse();
    bin->preloadSmallThumbnails();
    while (bin->binItems().back()->smallThumbnailIfLoaded().isNull()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    state.PauseTiming();
    heldBytes = double(heapBytesInUse() - before);
    bin->unloadSmallThumbnails();
    state.ResumeTiming();
  }
  state.counters["items"] = count;
  state.counters["heap_MB"] = heldBytes / 1e6;
}
BENCHMARK(BM_PreloadEveryThumbnail)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char **argv) {
  // The AT-SPI bridge needs a real display: asked for with one, the run draws on it.
  if (qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") ||
      qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
