// A 100 MB capture uploaded to the loopback fake of the hosting service, against curl sending the
// same bytes (the same chunk requests, signed the same way, streamed from files with -T over one
// kept-alive connection) to the same fake. The fake runs in a child process, so the memory figures
// are the client's own: our peak RSS during the upload (reset before each run) and curl's maximum
// RSS. Our time includes making the media set, beginning it and making the medium the default;
// curl's only the appends.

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

#include "FakeHostoraService.h"
#include "hosting/HostoraProxy.h"
#include "net/HVNRESTSignedServer.h"
#include "net/MultipartBody.h"

namespace {

using namespace vesk;

constexpr qint64 kFileSize = 100LL * 1024 * 1024;
const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench password");

QString gEndpoint;
test::FakeHostoraService::Options gFakeOptions;
QTemporaryDir *gDir = nullptr;
QString gFile;

qint64 residentKilobytes(const char *field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(static_cast<qsizetype>(strlen(field))).trimmed().split(' ').value(0).toLongLong();
  }
  return -1;
}

// Lets VmHWM start again from the current RSS.
void resetPeakRss() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

std::unique_ptr<HostoraProxy> signedInProxy() {
  auto proxy = HostoraProxy::serverWithURL(gEndpoint, gFakeOptions.apiKey, gFakeOptions.secretKey,
                                           HostoraProxyOptions::withCalls(10, 1));
  if (!proxy->authenticateUser(kUser, kPassword)) return nullptr;
  return proxy;
}

void BM_VeskUpload100MB(benchmark::State &state) {
  auto proxy = signedInProxy();
  if (!proxy) {
    state.SkipWithError("cannot sign in to the fake");
    return;
  }
  qint64 peak = 0;
  qint64 before = 0;
  for (auto _ : state) {
    resetPeakRss();
    before = residentKilobytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    const HostoraUploadResult set = proxy->uploadFile(gFile, QStringLiteral("bench"), {}, {}, nullptr,
                                                      {}, {0, 100}, RESTCallOptions::withTimeOut(10));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    peak = std::max(peak, residentKilobytes("VmHWM:"));
    if (!set) {
      state.SkipWithError("upload failed");
      return;
    }
    proxy->deleteMediaSet(*set);
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
  state.counters["rss_before_MB"] = static_cast<double>(before) / 1024.0;
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_VeskUpload100MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The chunk sizes our upload sends: 100,000 bytes doubling after every 9 up to 4,000,000.
std::vector<qint64> chunkPlan() {
  std::vector<qint64> sizes;
  qint64 chunk = HostoraProxy::kDefaultChunkSize;
  for (qint64 sent = 0; sent < kFileSize;) {
    sizes.push_back(std::min(chunk, kFileSize - sent));
    sent += sizes.back();
    if (sizes.size() % 9 == 0) chunk = std::min(chunk * 2, HostoraProxy::kDefaultMaxChunkSize);
  }
  return sizes;
}

void BM_CurlSameChunks100MB(benchmark::State &state) {
  const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
  auto proxy = signedInProxy();
  if (curl.isEmpty() || !proxy) {
    state.SkipWithError("curl or the fake is missing");
    return;
  }
  QFile source(gFile);
  if (!source.open(QIODevice::ReadOnly)) {
    state.SkipWithError("no test file");
    return;
  }
  long maxRssKilobytes = 0;
  for (auto _ : state) {
    // Not timed: make the media set and write each append's exact multipart body to a file.
    state.PauseTiming();
    const auto set = proxy->createMediaSetWithTitle(QStringLiteral("curl"));
    const auto media = set ? proxy->beginUploadNamed(QStringLiteral("bench.mov"), kFileSize, {}, *set) : HostoraResult<QString>(std::unexpected(RESTError{}));
    if (!media) {
      state.SkipWithError("cannot begin the upload");
      return;
    }
    QStringList arguments{QStringLiteral("-s"), QStringLiteral("-S")};
    qint64 offset = 0;
    int index = 0;
    source.seek(0);
    for (const qint64 size : chunkPlan()) {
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

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      std::vector<QByteArray> owned;
      std::vector<char *> argv;
      owned.push_back(curl.toLocal8Bit());
      for (const QString &argument : arguments) owned.push_back(argument.toLocal8Bit());
      for (QByteArray &a : owned) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    maxRssKilobytes = std::max(maxRssKilobytes, usage.ru_maxrss);

    state.PauseTiming();
    const auto received = proxy->getBytesReceivedForMedia(*media);
    proxy->deleteMediaSet(*set);
    state.ResumeTiming();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !received || *received != kFileSize) {
      std::fprintf(stderr, "curl exit %d, service holds %lld bytes\n", WEXITSTATUS(status),
                   static_cast<long long>(received.value_or(-1)));
      state.SkipWithError("curl did not deliver every byte");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
  state.counters["curl_max_rss_MB"] = static_cast<double>(maxRssKilobytes) / 1024.0;
}
BENCHMARK(BM_CurlSameChunks100MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

volatile sig_atomic_t gFakeShouldEnd = 0;

// The fake in a child process; returns its port once it listens, or 0. SIGTERM ends it cleanly,
// so its storage folder goes too.
pid_t startFake(quint16 &port) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    signal(SIGTERM, [](int) { gFakeShouldEnd = 1; });
    test::FakeHostoraService fake(gFakeOptions);
    fake.addUser(kUser, QStringLiteral("bench@example.com"), kPassword);
    const quint16 listening = fake.port();
    if (write(ready[1], &listening, sizeof listening) != sizeof listening) _exit(1);
    while (!gFakeShouldEnd) pause();
    return 0;
  }
  close(ready[1]);
  port = 0;
  if (read(ready[0], &port, sizeof port) != sizeof port) port = 0;
  close(ready[0]);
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
  gFile = dir.filePath(QStringLiteral("capture.mov"));
  {
    QFile file(gFile);
    file.open(QIODevice::WriteOnly);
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
