// A 25 MB and a 100 MB capture uploaded to the loopback fake of the hosting service, against curl
// sending the same bytes (the same chunk requests, signed the same way, streamed from files with -T
// over one kept-alive connection) to the same fake. The fake runs in a child process, so the memory
// figures are the client's own: our peak RSS during the upload (reset before each run) and its
// growth over the RSS before it, which stays the same for both sizes when the upload streams, and
// curl's maximum RSS. Our time includes making the media set, beginning it and making the medium
// the default; curl's only the appends.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

#include "FakeHostoraService.h"
#include "UploadBenchSupport.h"
#include "hosting/HostoraProxy.h"
#include "net/HVNRESTSignedServer.h"
#include "net/MultipartBody.h"

namespace {

using namespace vesk;

// The capture sizes, in MB.
constexpr int kSizesMB[] = {25, 100};
const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench password");

QString gEndpoint;
test::FakeHostoraService::Options gFakeOptions;
QTemporaryDir *gDir = nullptr;
std::map<int, QString> gFiles;  // by size in MB

using bench::resetPeakRss;
using bench::residentKilobytes;

// Both sizes, three uploads each, timed by the benchmark.
void sizeRuns(benchmark::internal::Benchmark *runs) {
  runs->ArgName("MB")
      ->Arg(kSizesMB[0])
      ->Arg(kSizesMB[1])
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
}

std::unique_ptr<HostoraProxy> signedInProxy() {
  auto proxy = HostoraProxy::serverWithURL(gEndpoint, gFakeOptions.apiKey, gFakeOptions.secretKey,
                                           HostoraProxyOptions::withCalls(10, 1));
  if (!proxy->authenticateUser(kUser, kPassword)) return nullptr;
  return proxy;
}

void BM_VeskUpload(benchmark::State &state) {
  const qint64 fileSize = state.range(0) * 1024 * 1024;
  auto proxy = signedInProxy();
  if (!proxy) {
    state.SkipWithError("cannot sign in to the fake");
    return;
  }
  qint64 peak = 0;
  qint64 before = 0;
  qint64 growth = 0;
  for (auto _ : state) {
    resetPeakRss();
    before = residentKilobytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    const HostoraUploadResult set =
        proxy->uploadFile(gFiles[int(state.range(0))], QStringLiteral("bench"), {}, {}, nullptr, {},
                          {0, 100}, RESTCallOptions::withTimeOut(10));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const qint64 runPeak = residentKilobytes("VmHWM:");
    peak = std::max(peak, runPeak);
    growth = std::max(growth, runPeak - before);
    if (!set) {
      state.SkipWithError("upload failed");
      return;
    }
    proxy->deleteMediaSet(*set);
  }
  state.SetBytesProcessed(state.iterations() * fileSize);
  state.counters["rss_before_MB"] = static_cast<double>(before) / 1024.0;
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["peak_rss_growth_MB"] = static_cast<double>(growth) / 1024.0;
}
BENCHMARK(BM_VeskUpload)->Apply(sizeRuns);

// The chunk sizes our upload sends: 100,000 bytes doubling after every 9 up to 4,000,000.
std::vector<qint64> chunkPlan(qint64 fileSize) {
  std::vector<qint64> sizes;
  qint64 chunk = HostoraProxy::kDefaultChunkSize;
  for (qint64 sent = 0; sent < fileSize;) {
    sizes.push_back(std::min(chunk, fileSize - sent));
    sent += sizes.back();
    if (sizes.size() % 9 == 0) chunk = std::min(chunk * 2, HostoraProxy::kDefaultMaxChunkSize);
  }
  return sizes;
}

void BM_CurlSameChunks(benchmark::State &state) {
  const qint64 fileSize = state.range(0) * 1024 * 1024;
  const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
  auto proxy = signedInProxy();
  if (curl.isEmpty() || !proxy) {
    state.SkipWithError("curl or the fake is missing");
    return;
  }
  QFile source(gFiles[int(state.range(0))]);
  if (!source.open(QIODevice::ReadOnly)) {
    state.SkipWithError("no test file");
    return;
  }
  long maxRssKilobytes = 0;
  for (auto _ : state) {
    // Not timed: make the media set and write each append's exact multipart body to a file.
    state.PauseTiming();
    const auto set = proxy->createMediaSetWithTitle(QStringLiteral("curl"));
    const auto media =
        set ? proxy->beginUploadNamed(QStringLiteral("bench.mov"), fileSize, {}, *set)
            : HostoraResult<QString>(std::unexpected(RESTError{}));
    if (!media) {
      state.SkipWithError("cannot begin the upload");
      return;
    }
    QStringList arguments{QStringLiteral("-s"), QStringLiteral("-S")};
    qint64 offset = 0;
    int index = 0;
    source.seek(0);
    for (const qint64 size : chunkPlan(fileSize)) {
      RESTParameters strings{{QStringLiteral("method"), QStringLiteral("Hostora.Upload.AppendData")},
                             {QStringLiteral("apiKey"), gFakeOptions.apiKey},
                             {QStringLiteral("authCode"), proxy->authCode()},
                             {QStringLiteral("mediaId"), *media},
                             {QStringLiteral("dataLength"), QString::number(size)},
                             {QStringLiteral("offset"), QString::number(offset)}};
      strings.set(QStringLiteral("callSignature"), proxy->signatureFor(strings));
      const MultipartBody body =
          MultipartBody::create(strings, {{QStringLiteral("fileData"), source.read(size)}});
      const QString bodyPath = gDir->filePath(QStringLiteral("chunk%1").arg(index++));
      QFile out(bodyPath);
      out.open(QIODevice::WriteOnly);
      out.write(body.toByteArray());
      out.close();
      if (offset > 0) arguments << QStringLiteral("--next") << QStringLiteral("-s") << QStringLiteral("-S");
      arguments << QStringLiteral("-o") << QStringLiteral("/dev/null") << QStringLiteral("-H")
                << QStringLiteral("Content-Type: ") + QString::fromLatin1(MultipartBody::contentType())
                << QStringLiteral("-H") << QStringLiteral("Expect:") << QStringLiteral("-X")
                << QStringLiteral("POST") << QStringLiteral("-T") << bodyPath
                // -T names the file in the URL's path; the request line keeps the endpoint's.
                << QStringLiteral("--request-target") << gFakeOptions.path
                << QStringLiteral("http://") + gEndpoint;
      offset += size;
    }
    state.ResumeTiming();

    std::vector<QByteArray> command{curl.toLocal8Bit()};
    for (const QString &argument : arguments) command.push_back(argument.toLocal8Bit());
    const bench::ProgramRun run = bench::runProgram(std::move(command));
    state.SetIterationTime(run.seconds);
    maxRssKilobytes = std::max(maxRssKilobytes, run.maxRssKilobytes);

    state.PauseTiming();
    const auto received = proxy->getBytesReceivedForMedia(*media);
    proxy->deleteMediaSet(*set);
    state.ResumeTiming();
    if (!run.exitedCleanly() || !received || *received != fileSize) {
      std::fprintf(stderr, "curl exit %d, service holds %lld bytes\n", WEXITSTATUS(run.status),
                   static_cast<long long>(received.value_or(-1)));
      state.SkipWithError("curl did not deliver every byte");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * fileSize);
  state.counters["curl_max_rss_MB"] = static_cast<double>(maxRssKilobytes) / 1024.0;
}
BENCHMARK(BM_CurlSameChunks)->Apply(sizeRuns);

// The fake in a child process; tells its port once it listens. SIGTERM ends it cleanly, so its
// storage folder goes too.
pid_t startFake(quint16 &port) {
  QStringList told;
  const pid_t child = bench::startFakesInChild(told, [](const auto &ready) {
    test::FakeHostoraService fake(gFakeOptions);
    fake.addUser(kUser, QStringLiteral("bench@example.com"), kPassword);
    ready({QString::number(fake.port())});
  });
  port = quint16(told.value(0).toUInt());
  return child;
}

}  // namespace

int main(int argc, char **argv) {
  quint16 port = 0;
  const pid_t fake = startFake(port);  // before any thread exists
  if (fake == 0) return 0;             // the fake's own process, ended
  QCoreApplication app(argc, argv);
  if (fake <= 0 || port == 0) {
    std::fprintf(stderr, "the fake hosting service did not start\n");
    return 1;
  }
  gEndpoint = QStringLiteral("127.0.0.1:%1%2").arg(port).arg(gFakeOptions.path);
  QTemporaryDir dir;
  gDir = &dir;
  for (const int megabytes : kSizesMB) {
    gFiles[megabytes] = dir.filePath(QStringLiteral("capture%1.mov").arg(megabytes));
    if (!bench::writeNoiseFile(gFiles[megabytes], qint64(megabytes) * 1024 * 1024)) return 1;
  }
  return bench::runBenchmarksThenEnd(argc, argv, fake);
}
