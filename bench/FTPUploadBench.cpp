// A 100 MB capture uploaded to loopback FTP (pyftpdlib) and SFTP (asyncssh) servers through the
// FTP destination's connection, against `curl -T` sending the same file to the same servers. The
// servers run in a child process, so the memory figures are the client's own: our peak RSS during
// the upload (reset before each run, the upload streams from the file) and curl's maximum RSS.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>

#include "UploadBenchSupport.h"
#include "destinations/ftp/CurlConnection.h"

namespace {

using namespace vesk;
using Protocol = CurlConnectionSettings::Protocol;

constexpr qint64 kFileSize = 100LL * 1024 * 1024;
const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench password");

QTemporaryDir *gDir = nullptr;
QString gFile;
quint16 gFtpPort = 0;
quint16 gSftpPort = 0;

using bench::residentKilobytes;
using bench::resetPeakRss;

QString servedFile(const QString &name) { return gDir->filePath(QStringLiteral("root/") + name); }

void BM_VeskUpload100MB(benchmark::State &state, Protocol protocol) {
  CurlConnectionSettings settings;
  settings.protocol = protocol;
  settings.host = QStringLiteral("127.0.0.1");
  settings.port = protocol == Protocol::FTP ? gFtpPort : gSftpPort;
  settings.userName = kUser;
  settings.password = kPassword;
  settings.knownHostsPath = gDir->filePath(QStringLiteral("known_hosts"));
  settings.hostKeyPrompt = [](const HostKeyInfo &) { return true; };
  qint64 peak = 0;
  qint64 before = 0;
  for (auto _ : state) {
    resetPeakRss();
    before = residentKilobytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    CurlConnectionResult result = CurlConnectionResult::Failed;
    auto connection = CurlConnection::open(settings, &result);
    if (connection) result = connection->uploadLocalFilePath(gFile, QStringLiteral("vesk.mp4"));
    connection.reset();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    peak = std::max(peak, residentKilobytes("VmHWM:"));
    if (result != CurlConnectionResult::OK) {
      state.SkipWithError("upload failed");
      return;
    }
    QFile::remove(servedFile(QStringLiteral("vesk.mp4")));
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
  state.counters["rss_before_MB"] = double(before) / 1024.0;
  state.counters["peak_rss_MB"] = double(peak) / 1024.0;
}

void BM_CurlUpload100MB(benchmark::State &state, Protocol protocol) {
  const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
  if (curl.isEmpty()) {
    state.SkipWithError("curl is missing");
    return;
  }
  // The password from a netrc file, never the command line.
  const QString netrc = gDir->filePath(QStringLiteral("netrc"));
  QFile netrcFile(netrc);
  netrcFile.open(QIODevice::WriteOnly);
  netrcFile.write(QStringLiteral("machine 127.0.0.1 login %1 password \"%2\"\n")
                      .arg(kUser, kPassword)
                      .toUtf8());
  netrcFile.close();
  const QString url = protocol == Protocol::FTP
                          ? QStringLiteral("ftp://127.0.0.1:%1/curl.mp4").arg(gFtpPort)
                          : QStringLiteral("sftp://127.0.0.1:%1/curl.mp4").arg(gSftpPort);
  std::vector<QByteArray> owned = {curl.toLocal8Bit(),
                                   "-s",
                                   "-S",
                                   "--netrc-file",
                                   netrc.toLocal8Bit(),
                                   "-T",
                                   gFile.toLocal8Bit(),
                                   url.toLocal8Bit()};
  // A loopback server made for this run: its key is not checked.
  if (protocol == Protocol::SFTP) owned.push_back("-k");
  long maxRssKilobytes = 0;
  for (auto _ : state) {
    const bench::ProgramRun run = bench::runProgram(owned);
    state.SetIterationTime(run.seconds);
    maxRssKilobytes = std::max(maxRssKilobytes, run.maxRssKilobytes);
    if (!run.exitedCleanly()) {
      state.SkipWithError("curl failed");
      return;
    }
    QFile::remove(servedFile(QStringLiteral("curl.mp4")));
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
  state.counters["peak_rss_MB"] = double(maxRssKilobytes) / 1024.0;
}

BENCHMARK_CAPTURE(BM_VeskUpload100MB, ftp, Protocol::FTP)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CurlUpload100MB, ftp, Protocol::FTP)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VeskUpload100MB, sftp, Protocol::SFTP)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CurlUpload100MB, sftp, Protocol::SFTP)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  QTemporaryDir dir;
  gDir = &dir;
  gFile = dir.filePath(QStringLiteral("capture.mp4"));
  {
    QFile file(gFile);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    QByteArray block(1024 * 1024, '\0');
    for (qint64 i = 0; i < kFileSize / block.size(); ++i) {
      for (qsizetype j = 0; j < block.size(); j += 64) block[j] = char(i + j);
      file.write(block);
    }
  }
  QDir().mkpath(dir.filePath(QStringLiteral("root")));
  QProcess peers;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("FTP_PEERS_PASSWORD"), kPassword);
  environment.insert(QStringLiteral("PYTHONWARNINGS"), QStringLiteral("ignore"));
  peers.setProcessEnvironment(environment);
  peers.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral(VESK_FTP_PEERS), QStringLiteral("--root"),
               dir.filePath(QStringLiteral("root")), QStringLiteral("--user"), kUser,
               QStringLiteral("--host-key"), dir.filePath(QStringLiteral("host_key"))});
  QByteArray output;
  while (!output.contains("ready\n") && peers.waitForReadyRead(20000))
    output += peers.readAllStandardOutput();
  for (const QByteArray &line : output.split('\n')) {
    if (line.startsWith("ftp ")) gFtpPort = quint16(line.mid(4).toUInt());
    if (line.startsWith("sftp ")) gSftpPort = quint16(line.mid(5).toUInt());
  }
  if (!gFtpPort || !gSftpPort) return 1;

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  peers.closeWriteChannel();
  peers.waitForFinished(5000);
  return 0;
}
