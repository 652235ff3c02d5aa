// The history window over a large history: how soon its first thumbnails are drawn, what a frame
// of scrolling costs, and what the thumbnails hold in memory, against decoding every item's
// thumbnail as the history once did when its window opened.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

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
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
