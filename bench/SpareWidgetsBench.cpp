// The disk monitor's firing, and reading a 50 MB gzip file whole against zcat.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <zlib.h>

#include "platform/GZData.h"
#include "widgets/DiskUsageMonitor.h"

namespace {

using vesk::DiskUsageMonitor;

void BM_DiskMonitorFiring(benchmark::State &state) {
  QTemporaryDir dir;
  // Monitors the temporary folder with 1 as the second argument. Every callback does nothing
  // except the usage statistics, which DoNotOptimize keeps from being optimized away.
  DiskUsageMonitor monitor(
      dir.path(), 1,
      {.warning = [](DiskUsageMonitor &) {},
       .stop = [](DiskUsageMonitor &) {},
       .usageStats = [](const QVariantMap &s) { benchmark::DoNotOptimize(s); }});
  for (auto _ : state) {
    // Calls the timer's handler directly, so each iteration is exactly one firing with no event
    // loop or waiting.
    monitor.monitorTimer();
  }
}
BENCHMARK(BM_DiskMonitorFiring);

// 50 MB of log-like text with some noise: compresses about as a capture log does.
const QString &gzipFile() {
  // Static, so the folder and the file in it last for the whole process and are written once for
  // both gzip benchmarks.
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString file = dir.filePath("bench.gz");
    // "wb6" opens for writing at compression level 6.
    gzFile out = gzopen(QFile::encodeName(file).constData(), "wb6");
    QByteArray line;
    auto *random = QRandomGenerator::global();
    qint64 written = 0;
    // The 50 MB limit counts uncompressed bytes. The loop stops at the first line that reaches it,
    // so the file can run a line past 50 MB.
    while (written < 50LL * 1024 * 1024) {
      line = QByteArray("2026-12-13 10:31:30 Vesk: frame ") +
             QByteArray::number(random->generate()) + " written in " +
             QByteArray::number(random->bounded(1000)) + " ms\n";
      gzwrite(out, line.constData(), unsigned(line.size()));
      written += line.size();
    }
    gzclose(out);
    return file;
  }();
  return path;
}

void BM_GzipReadWhole(benchmark::State &state) {
  const QString &path = gzipFile();
  qint64 bytes = 0;
  for (auto _ : state) {
    // Decompresses the whole file into memory each iteration, and bytes adds up the decompressed
    // size.
    auto data = vesk::GZData::dataWithContentsOfGzipFile(path);
    if (!data) {
      state.SkipWithError("read failed");
      return;
    }
    bytes += data->size();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_GzipReadWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Zcat(benchmark::State &state) {
  const QString &path = gzipFile();
  qint64 bytes = 0;
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    // The path is passed through the shell inside single quotes.
    FILE *pipe = popen(("zcat '" + QFile::encodeName(path) + "'").constData(), "r");
    if (pipe == nullptr) {
      state.SkipWithError("no zcat");
      return;
    }
    std::size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) bytes += qint64(got);
    pclose(pipe);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Zcat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
