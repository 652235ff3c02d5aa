// A 300 MB MPEG-4 capture uploaded by our video-service client to the loopback fake of the service
// over TLS: throughput, the client's peak memory (the video is streamed from the file, so it should
// stay flat) and how often upload progress was reported. The fake runs in a child
// process, so the memory figures are the client's own.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "FakeYoutubeService.h"
#include "UploadBenchSupport.h"
#include "destinations/youtube/GDataServiceGoogleYouTube.h"
#include "destinations/youtube/YoutubeAtom.h"

namespace {

using namespace vesk;

constexpr qint64 kFileSize = 300LL * 1024 * 1024;

QStringList gFake;  // the fake's address and authority
test::FakeYoutubeService::Options gOptions;
QString gFile;

using bench::residentKilobytes;
using bench::resetPeakRss;

void BM_YoutubeUpload300MB(benchmark::State &state) {
  YoutubeServiceSettings settings;
  settings.apiBase = gFake.value(0);
  settings.webBase = settings.apiBase;
  settings.clientID = gOptions.clientID;
  settings.developerKey = gOptions.developerKey;
  settings.caCertificatesFile = gFake.value(1);
  auto service = std::make_unique<GDataServiceGoogleYouTube>(settings);
  service->setUserAgent(settings.clientID);
  service->setYouTubeDeveloperKey(settings.developerKey);
  service->setUserCredentialsWithUsername(gOptions.user, gOptions.password);
  qint64 reports = 0;
  qint64 lastDelivered = 0;
  const auto progress = [&](qint64 delivered, qint64) {
    ++reports;
    lastDelivered = delivered;
    return true;
  };
  const GDataServiceGoogleYouTube::UploadEntry upload{
      YoutubeAtom::uploadEntry(QStringLiteral("bench"), QStringLiteral("Howto"),
                               QStringLiteral("Vesk"), QStringLiteral("Holvane_Vesk")),
      gFile, QStringLiteral("video/mp4"), QStringLiteral("00000001.mp4")};
  const QString url = service->youTubeUploadURLForUserID(gOptions.user, settings.clientID);

  qint64 peak = 0;
  qint64 before = 0;
  double seconds = 0;
  for (auto _ : state) {
    reports = 0;
    resetPeakRss();
    before = residentKilobytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    const auto entry = service->fetchYouTubeEntryByInsertingEntry(upload, url, progress, {});
    if (!entry) {
      std::fprintf(stderr, "upload failed: %d %s\n", entry.error().code,
                   qPrintable(entry.error().description));
    }
    const bool ok = entry.has_value();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    peak = std::max(peak, residentKilobytes("VmHWM:"));
    if (!ok || lastDelivered < kFileSize) {
      state.SkipWithError("upload failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
  state.counters["rss_before_MB"] = static_cast<double>(before) / 1024.0;
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["progress_reports_per_s"] =
      static_cast<double>(reports) / (seconds / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_YoutubeUpload300MB)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// The fake in a child process; fills gFake once it listens. SIGTERM ends it cleanly.
pid_t startFake() {
  return bench::startFakesInChild(gFake, [](const auto &ready) {
    test::FakeYoutubeService fake(gOptions);
    ready({fake.baseURL(), fake.caCertificatesFile()});
  });
}

}  // namespace

int main(int argc, char **argv) {
  const pid_t fake = startFake();  // before any thread exists
  if (fake == 0) return 0;              // the fake's own process, ended
  QCoreApplication app(argc, argv);
  if (fake < 0 || gFake.size() != 2) {
    std::fprintf(stderr, "the fake video service did not start\n");
    return 1;
  }
  QTemporaryDir dir;
  gFile = dir.filePath(QStringLiteral("00000001.mp4"));
  if (!bench::writeNoiseFile(gFile, kFileSize)) return 1;
  return bench::runBenchmarksThenEnd(argc, argv, fake);
}
