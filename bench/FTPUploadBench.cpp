// Captures of 50 and 200 MB uploaded to the loopback FTP (pyftpdlib) and SFTP (asyncssh) servers of
// the FTP destination's tests through the destination's connection, against `curl -T` sending the
// same file to the same server in the same runs: each iteration times one upload of each, in turns,
// both on the same two cores (VESK_BENCH_CORES, "0,1" unless told; the servers run on any core).
// The counters are timeAgainstCurl()'s. The servers run in a child process, so the memory figures
// are the client's own (the upload streams from the file, so its peak does not grow with the file). It times the connection class alone, without the keyring, the journal of
// shares in flight, the share manager or the GUI thread, so set beside FTPShareBench (the share
// road against stock servers) it tells the road's own cost from the transfer's.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "UploadBenchSupport.h"
#include "destinations/ftp/CurlConnection.h"

namespace {

using namespace vesk;
using Protocol = CurlConnectionSettings::Protocol;

const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench password");

QTemporaryDir *gDir = nullptr;
quint16 gFtpPort = 0;
quint16 gSftpPort = 0;

using bench::residentKilobytes;
using bench::resetPeakRss;

QString servedFile(const QString &name) { return gDir->filePath(QStringLiteral("root/") + name); }

// The capture of `megabytes` MB, made once.
QString captureFile(int megabytes) {
  const QString path = gDir->filePath(QStringLiteral("capture-%1.mp4").arg(megabytes));
  if (!QFile::exists(path) && !bench::writeNoiseFile(path, qint64(megabytes) << 20)) return {};
  return path;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One upload through the destination's connection: its time and peak RSS, or nothing.
std::optional<bench::ProgramRun> veskUpload(Protocol protocol, const QString &file) {
  CurlConnectionSettings settings;
  settings.protocol = protocol;
  settings.host = QStringLiteral("127.0.0.1");
  settings.port = protocol == Protocol::FTP ? gFtpPort : gSftpPort;
  settings.userName = kUser;
  settings.password = kPassword;
  settings.knownHostsPath = gDir->filePath(QStringLiteral("known_hosts"));
  settings.hostKeyPrompt = [](const HostKeyInfo &) { return true; };
  resetPeakRss();
  const double cpuBefore = bench::processCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  CurlConnectionResult result = CurlConnectionResult::Failed;
  auto connection = CurlConnection::open(settings, &result);
  if (connection) result = connection->uploadLocalFilePath(file, QStringLiteral("vesk.mp4"));
  connection.reset();
  bench::ProgramRun run;
  run.seconds = secondsSince(start);
  run.cpuSeconds = bench::processCpuSeconds() - cpuBefore;
  run.maxRssKilobytes = long(residentKilobytes("VmHWM:"));
  if (result != CurlConnectionResult::OK) return std::nullopt;
  QFile::remove(servedFile(QStringLiteral("vesk.mp4")));
  return run;
}

// One `curl -T` of the file to the same server, the password from a netrc file.
std::optional<bench::ProgramRun> curlUpload(Protocol protocol, const QString &file) {
  const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
  if (curl.isEmpty()) return std::nullopt;
  const QString netrc = gDir->filePath(QStringLiteral("netrc"));
  if (!QFile::exists(netrc)) {
    QFile netrcFile(netrc);
    if (!netrcFile.open(QIODevice::WriteOnly)) return std::nullopt;
    netrcFile.write(QStringLiteral("machine 127.0.0.1 login %1 password \"%2\"\n")
                        .arg(kUser, kPassword)
                        .toUtf8());
  }
  const QString url = protocol == Protocol::FTP
                          ? QStringLiteral("ftp://127.0.0.1:%1/curl.mp4").arg(gFtpPort)
                          : QStringLiteral("sftp://127.0.0.1:%1/curl.mp4").arg(gSftpPort);
  std::vector<QByteArray> arguments = {curl.toLocal8Bit(), "-s",  "-S", "--netrc-file",
                                       netrc.toLocal8Bit(), "-T", file.toLocal8Bit(),
                                       url.toLocal8Bit()};
  // A loopback server made for this run: its key is not checked.
  if (protocol == Protocol::SFTP) arguments.push_back("-k");
  const bench::ProgramRun run = bench::runProgram(arguments);
  if (!run.exitedCleanly()) return std::nullopt;
  QFile::remove(servedFile(QStringLiteral("curl.mp4")));
  return run;
}

void BM_UploadAgainstCurl(benchmark::State &state, Protocol protocol) {
  const int megabytes = int(state.range(0));
  const QString file = captureFile(megabytes);
  if (file.isEmpty()) {
    state.SkipWithError("no capture file");
    return;
  }
  bench::timeAgainstCurl(
      state, megabytes, [&] { return veskUpload(protocol, file); },
      [&] { return curlUpload(protocol, file); }, "upload failed");
}

BENCHMARK_CAPTURE(BM_UploadAgainstCurl, ftp, Protocol::FTP)
    ->Arg(50)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UploadAgainstCurl, sftp, Protocol::SFTP)
    ->Arg(50)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  QTemporaryDir dir;
  gDir = &dir;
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
  // After the servers started: they keep every core.
  if (!bench::pinToBenchCores()) {
    fprintf(stderr, "VESK_BENCH_CORES: not cores of this machine\n");
    return 1;
  }

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  peers.closeWriteChannel();
  peers.waitForFinished(5000);
  return 0;
}
