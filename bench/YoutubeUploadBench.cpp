// A 300 MB MPEG-4 capture uploaded by our video-service client to the loopback fake of the service
// over TLS: throughput, the client's peak memory (the video is streamed from the file, so it should
// stay flat) and how often upload progress reached the GUI thread. The fake runs in a child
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
#include "destinations/youtube/GDataServiceGoogleYouTube.h"
#include "destinations/youtube/YoutubeAtom.h"

namespace {

using namespace vesk;

constexpr qint64 kFileSize = 300LL * 1024 * 1024;

struct FakeAddress {
  char baseURL[256] = {};
  char caFile[1024] = {};
};

FakeAddress gFake;
test::FakeYoutubeService::Options gOptions;
QString gFile;

qint64 residentKilobytes(const char *field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n')) {
    if (line.startsWith(field)) {
      return line.mid(static_cast<qsizetype>(strlen(field)))
          .trimmed()
          .split(' ')
          .value(0)
          .toLongLong();
    }
  }
  return -1;
}

void resetPeakRss() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

void BM_YoutubeUpload300MB(benchmark::State &state) {
  YoutubeServiceSettings settings;
  settings.apiBase = QString::fromUtf8(gFake.baseURL);
  settings.webBase = settings.apiBase;
  settings.clientID = gOptions.clientID;
  settings.developerKey = gOptions.developerKey;
  settings.caCertificatesFile = QString::fromUtf8(gFake.caFile);
  auto service = GDataServiceGoogleYouTube::create(settings);
  service->setUserAgent(settings.clientID);
  service->setYouTubeDeveloperKey(settings.developerKey);
  service->setUserCredentialsWithUsername(gOptions.user, gOptions.password);
  qint64 reports = 0;
  qint64 lastDelivered = 0;
  service->setServiceUploadProgressSelector([&](GDataServiceTicket &, qint64 delivered, qint64) {
    ++reports;
    lastDelivered = delivered;
  });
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
    bool done = false;
    bool ok = false;
    const auto start = std::chrono::steady_clock::now();
    const auto ticket = service->fetchYouTubeEntryByInsertingEntry(
        upload, url, [&](GDataServiceTicket &, const YoutubeAtom::Entry &) { done = ok = true; },
        [&](GDataServiceTicket &, const GDataError &error) {
          std::fprintf(stderr, "upload failed: %d %s\n", error.code, qPrintable(error.description));
          done = true;
        });
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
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

volatile sig_atomic_t gFakeShouldEnd = 0;

// The fake in a child process; fills `address` once it listens. SIGTERM ends it cleanly.
pid_t startFake(FakeAddress &address) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    signal(SIGTERM, [](int) { gFakeShouldEnd = 1; });
    test::FakeYoutubeService fake(gOptions);
    FakeAddress listening;
    qstrncpy(listening.baseURL, fake.baseURL().toUtf8().constData(), sizeof listening.baseURL);
    qstrncpy(listening.caFile, fake.caCertificatesFile().toUtf8().constData(),
             sizeof listening.caFile);
    if (write(ready[1], &listening, sizeof listening) != sizeof listening) _exit(1);
    while (!gFakeShouldEnd) pause();
    return 0;
  }
  close(ready[1]);
  if (read(ready[0], &address, sizeof address) != sizeof address) address = {};
  close(ready[0]);
  return child;
}

}  // namespace

int main(int argc, char **argv) {
  const pid_t fake = startFake(gFake);  // before any thread exists
  if (fake == 0) return 0;              // the fake's own process, ended
  QCoreApplication app(argc, argv);
  if (fake < 0 || gFake.baseURL[0] == '\0') {
    std::fprintf(stderr, "the fake video service did not start\n");
    return 1;
  }
  QTemporaryDir dir;
  gFile = dir.filePath(QStringLiteral("00000001.mp4"));
  {
    QFile file(gFile);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint32 value = 1;
    for (qint64 written = 0; written < kFileSize; written += block.size()) {
      for (char &c : block) c = static_cast<char>((value = value * 1664525u + 1013904223u) >> 24);
      file.write(block);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kill(fake, SIGTERM);
  waitpid(fake, nullptr, 0);
  return 0;
}
