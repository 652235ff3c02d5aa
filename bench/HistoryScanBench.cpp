// The history's start-up scan: how soon a large history is ready, with its files in the page cache
// and without, from a process started afresh, and what each item costs in memory while the program
// runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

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

constexpr const char *kReadyChild = "--history-ready-child";

// Drops the history's files from the page cache, as after a reboot: each is flushed, then let go
// (only this run's files, not the whole machine's cache). The folders' entries stay cached.
// The number of files dropped.
int dropHistoryFromPageCache() {
  int dropped = 0;
  QDirIterator files(BinPaths::binRootPath(), QDir::Files | QDir::Hidden,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const int fd = ::open(QFile::encodeName(files.next()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    if (::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0) ++dropped;
    ::close(fd);
  }
  return dropped;
}

// From creating the store to the moment its items are in hand (what a user waits for when the
// first capture is shared straight after start). Reported: time per scan, and the memory the
// loaded history holds per item. With `cold`, the history's files are read from the disk, not
// the page cache.
void historyStartUpScan(benchmark::State &state, bool cold) {
  const int count = int(state.range(0));
  const bool thumbnails = state.range(1) != 0;
  const History &history = historyOf(count, thumbnails);
  history.activate();
  double bytesPerItem = 0;
  for (auto _ : state) {
    state.PauseTiming();
    history.activate();
    if (cold && dropHistoryFromPageCache() == 0)
      state.SkipWithError("the page cache could not be dropped");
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

void BM_HistoryStartUpScan(benchmark::State &state) { historyStartUpScan(state, false); }
void BM_HistoryStartUpScanCold(benchmark::State &state) { historyStartUpScan(state, true); }
// Histories of 1,000 and 10,000 items with their thumbnails, timed as the user waits. The second
// argument is 0 for a history whose thumbnails are all missing (made after the start).
void scanRuns(benchmark::internal::Benchmark *runs) {
  runs->Args({1000, 1})
      ->Args({10000, 1})
      ->ArgNames({"items", "thumbnails"})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
}
BENCHMARK(BM_HistoryStartUpScan)->Apply(scanRuns)->Args({10000, 0})->Args({100000, 0});
BENCHMARK(BM_HistoryStartUpScanCold)->Apply(scanRuns);

// From starting a process (loading the program's libraries, making the application) to its
// history ready, with the files in the page cache: this program started again in kReadyChild mode.
void BM_HistoryReadyFromProgramStart(benchmark::State &state) {
  const int count = int(state.range(0));
  const History &history = historyOf(count, true);
  history.activate();
  for (auto _ : state) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kReadyChild)});
    QByteArray output;
    while (!output.contains('\n') && child.waitForReadyRead(120000))
      output += child.readAllStandardOutput();
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    child.waitForFinished(120000);
    if (output.trimmed().toInt() != count) {
      state.SkipWithError("the started program did not read every item");
      break;
    }
  }
  state.counters["items"] = count;
}
BENCHMARK(BM_HistoryReadyFromProgramStart)
    ->Arg(1000)
    ->Arg(10000)
    ->ArgNames({"items"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// The started process of BM_HistoryReadyFromProgramStart: prints the number of items once the
// history is ready.
int historyReadyChild(int argc, char **argv) {
  QApplication app(argc, argv);
  Bin bin;
  while (!bin.isHistoryReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  std::printf("%zu\n", bin.binItems().size());
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc > 1 && std::strcmp(argv[1], kReadyChild) == 0) return historyReadyChild(argc, argv);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
