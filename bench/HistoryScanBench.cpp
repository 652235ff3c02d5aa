// The history's start-up scan: how soon a large history is ready, and what each item costs in
// memory while the program runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <malloc.h>

#include "HistoryBenchData.h"
#include "history/Bin.h"
#include "history/BinFileHelper.h"
#include "history/BinInfoDictionary.h"
#include "history/BinItem.h"
#include "history/BinPaths.h"
#include "platform/PropertyList.h"

namespace {

using namespace vesk;

using bench::History;
using bench::heapBytesInUse;
using bench::historyOf;


// From creating the store to the moment its items are in hand (what a user waits for when the
// first capture is shared straight after start). Reported: time per scan, and the memory the
// loaded history holds per item.
void BM_HistoryStartUpScan(benchmark::State &state) {
  const int count = int(state.range(0));
  const bool thumbnails = state.range(1) != 0;
  const History &history = historyOf(count, thumbnails);
  history.activate();
  double bytesPerItem = 0;
  for (auto _ : state) {
    state.PauseTiming();
    history.activate();
    state.ResumeTiming();
    const long before = heapBytesInUse();
    auto bin = std::make_unique<Bin>();
    while (!bin->isHistoryReady()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    state.PauseTiming();
    if (bin->binItems().size() != std::size_t(count)) {
      state.SkipWithError("items missing");
    }
    bytesPerItem = double(heapBytesInUse() - before) / count;
    bin.reset();
    state.ResumeTiming();
  }
  state.counters["items"] = count;
  state.counters["bytes_per_item"] = bytesPerItem;
  state.counters["items_per_s"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
}
// The second argument is 0 for a history whose thumbnails are all missing (made after the start).
BENCHMARK(BM_HistoryStartUpScan)
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->ArgNames({"items", "thumbnails"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
