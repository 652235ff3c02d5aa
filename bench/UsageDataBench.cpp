// How fast the usage-data sender drains a queue: 1,000 records left in the log while the endpoint
// was away, posted one by one over TLS to a loopback endpoint when the next share's record comes.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>

#include "usagedata/UsageDataSender.h"
#include "support/net/LocalCertificateAuthority.h"
#include "support/net/LoopbackHttpServer.h"

namespace {

using namespace vesk;

// The count of records left in the log; each iteration expects one more post than this, for the
// share made during the iteration.
constexpr int kQueuedRecords = 1000;

void BM_DrainQueuedUsageRecords(benchmark::State &state) {
  QTemporaryDir home;
  // The state directory is pointed into the temporary home before the sender is built.
  qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath("state")));
  test::LocalCertificateAuthority authority(home.path());
  // Counts each request the loopback server answers; every answer is a default response.
  std::atomic<int> posted = 0;
  test::LoopbackHttpServer server(
      [&](const test::HttpRequest &) {
        ++posted;
        return test::HttpResponse{};
      },
      authority.issueServerCertificate("usage", {"localhost"}, {"127.0.0.1"}));
  UsageDataSender sender({QStringLiteral("https://%1/vesk/shareData.asp").arg(server.hostAndPort()),
                          authority.certificateFile()});

  // Records are built once, outside the timed part; each has its own width (640 + i), so no two
  // are the same.
  QStringList queued;
  for (int i = 0; i < kQueuedRecords; ++i) {
    queued.append(UsageDataSender::formatRecord(
        sender.GUID(), "Hostora", QDateTime::currentDateTimeUtc(), "MPEG4", "URL", 480, 640 + i));
  }
  const QByteArray log = queued.join(',').toLatin1();
  // Each iteration writes the whole log again, because a full drain must leave no log file behind.
  for (auto _ : state) {
    QDir().mkpath(QFileInfo(UsageDataSender::usageLogPath()).path());
    QFile file(UsageDataSender::usageLogPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size()) {
      state.SkipWithError("log not written");
      return;
    }
    file.close();
    posted = 0;
    // Only sending and waiting are timed: writing the log is left out by the manual timing.
    const auto start = std::chrono::steady_clock::now();
    sender.sendOutData("Copy", "Image", "Image", 10, 10);
    sender.waitUntilIdle();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // 1000 queued records plus the new share's record make 1001 posts, and the log must then be
    // gone.
    if (posted != kQueuedRecords + 1 || QFile::exists(UsageDataSender::usageLogPath())) {
      state.SkipWithError("not every record was delivered");
      return;
    }
  }
  // Records per second over the manual time, e.g. 3 iterations post 3003 records.
  state.counters["records/s"] = benchmark::Counter(
      double(kQueuedRecords + 1) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// Manual time makes SetIterationTime the measure; 3 iterations keep the run short.
BENCHMARK(BM_DrainQueuedUsageRecords)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
