// Captures of 1, 50 and 200 MB shared to FTP and SFTP as the program shares them, against `curl -T`
// sending the same file to the same folder of the same server in the same runs; each is written
// anew before each upload, as a capture just made is. Our side is the
// share road after the user's click: the share manager checks the capture's file and starts the
// registered FTP destination's share handler on its thread, which takes the password from the
// keyring, checks an SFTP server's key against known_hosts, logs in, proves the folder, finds a
// free name, keeps the journal of shares in flight, uploads under the partial name and renames;
// the time ends when the success reaches the GUI thread. The folder holds 1,000 earlier captures,
// as one a user shares to does. The servers are stock pyftpdlib and asyncssh, one process each
// (bench/ftp-share-servers), on any core; both clients run on the same two cores
// (VESK_BENCH_CORES, "0,1" unless told), every thread of this process included, and take turns.
//
// Counters: vs_curl is curl's time over ours summed over the iterations (1.0: as fast),
// vs_curl_median the median of the iterations' ratios; cpu_ms_per_MB our process's CPU time (every
// thread) and curl's; peak_rss_MB our peak RSS during a share (reset before each) against
// rss_before_MB, and curl's own peak. The 1 MB share is mostly the road's fixed cost. The run needs
// a private keyring: without one it starts itself again under dbus-run-session and
// tests/support/with-keyring. FTPUploadBench times the connection class alone.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "UploadBenchSupport.h"
#include "core/CaptureInfo.h"
#include "core/NotificationNames.h"
#include "destinations/BuiltinDestinations.h"
#include "destinations/ftp/FTPProfile.h"
#include "destinations/ftp/KnownHosts.h"
#include "platform/NotificationCenter.h"
#include "sharing/PasswordKeeper.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerBase.h"
#include "sharing/ShareHandlerRegistry.h"
#include "sharing/ShareManager2.h"

namespace {

using namespace vesk;
using Type = FTPProfile::Type;

const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench password");
const QString kFolder = QStringLiteral("shots");
constexpr int kEarlierCaptures = 1000;

// One stock server in a child process.
struct Server {
  QProcess process;
  quint16 port = 0;
  QByteArray hostKey;  // SFTP: the public key's blob
};

struct Road {
  QTemporaryDir dir;
  Server ftp;
  Server sftp;
  ProfileLoader loader;
  ShareHandlerRegistry registry;
  std::unique_ptr<ProfileManager> profiles;
  std::unique_ptr<ShareManager2> manager;
  QString ftpGuid;
  QString sftpGuid;
};
Road *gRoad = nullptr;

QString served(const QString &name) {
  return gRoad->dir.filePath(QStringLiteral("root/") + kFolder + u'/' + name);
}

bool startServer(Server &server, const char *protocol) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("BENCH_SERVER_PASSWORD"), kPassword);
  environment.insert(QStringLiteral("PYTHONWARNINGS"), QStringLiteral("ignore"));
  server.process.setProcessEnvironment(environment);
  server.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  server.process.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(VESK_FTP_SHARE_SERVERS), QString::fromLatin1(protocol),
                        QStringLiteral("--root"), gRoad->dir.filePath(QStringLiteral("root")),
                        QStringLiteral("--user"), kUser, QStringLiteral("--host-key"),
                        gRoad->dir.filePath(QStringLiteral("host_key"))});
  QByteArray output;
  while (!output.contains("ready\n") && server.process.waitForReadyRead(30000))
    output += server.process.readAllStandardOutput();
  for (const QByteArray &line : output.split('\n'))
    if (line.startsWith("port "))
      server.port = quint16(line.mid(5).toUInt());
    else if (line.startsWith("key "))
      server.hostKey = QByteArray::fromBase64(line.mid(4));
  return server.port != 0;
}

void stopServer(Server &server) {
  server.process.closeWriteChannel();
  if (!server.process.waitForFinished(5000)) server.process.kill();
}

// The SFTP server's key, trusted as the host-key dialog would record it.
bool trustHostKey(const Server &server) {
  KnownHosts knownHosts(KnownHosts::defaultPath());
  return knownHosts.add(QStringLiteral("127.0.0.1"), server.port, server.hostKey).has_value();
}

// An FTP destination as the sharing set-up window registers it, its password in the keyring.
QString registerDestination(Type type, quint16 port) {
  auto profile = std::make_shared<FTPProfile>();
  profile->setFtpType(type);
  profile->setHost(QStringLiteral("127.0.0.1"));
  profile->setPort(QString::number(port));
  profile->setPath(kFolder);
  profile->setUserName(kUser);
  profile->setStorePasswordInKeychain(true);
  if (const auto saved = PasswordKeeper::savePasswordToKeychain(
          kPassword, profile->keychainHost(), kUser, FTPProfile::kKeychainShareType);
      !saved) {
    std::fprintf(stderr, "keyring: %s\n", qPrintable(saved.error().message));
    return {};
  }
  return gRoad->profiles->registerShareProfile(profile);
}

// The capture of `megabytes` MB in a folder of its own, as a history item keeps it.
QString captureFile(int megabytes) {
  const QString folder = gRoad->dir.filePath(QStringLiteral("history/%1").arg(megabytes));
  return QDir().mkpath(folder) ? folder + QStringLiteral("/capture.mp4") : QString();
}

// Writes the capture anew, untimed, before each share and each curl: a user shares a capture just
// made, saved as the program saves a file (written beside, renamed over), so its pages have not
// reached the disk yet. Every sync of the road (the journal's before the first byte) then waits
// for them on a file system such as ext4; a capture written once and shared again and again hid
// that.
bool freshCapture(const QString &path, int megabytes) {
  const QString written = path + QStringLiteral(".new");
  return bench::writeNoiseFile(written, qint64(megabytes) << 20) &&
         std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) ==
             0;
}

// One share of the capture file through the share manager, timed to its success on the GUI
// thread; nothing when it failed.
std::optional<bench::ProgramRun> veskShare(const QString &guid, const QString &file) {
  ShareManager2 &manager = *gRoad->manager;
  const Profile::Ptr profile = gRoad->profiles->profileForGUID(guid);
  auto capture = CaptureInfo::create();
  capture->setFilePath(file);
  capture->setTitle(QStringLiteral("Bench"));
  capture->setFileType(QStringLiteral("mp4"));
  capture->setSize({1920, 1080});
  capture->setProfileGUID(guid);
  capture->setProfileDictionary(ProfileManager::dictionaryFromProfile(*profile));

  std::optional<bool> succeeded;
  NotificationCenter &center = NotificationCenter::defaultCenter();
  const auto observe = [&](const char *name, bool success) {
    return center.addObserver(
        QString::fromLatin1(name),
        [&, success](const Notification &note) {
          if (note.userInfo.value(ShareHandlerBase::kCaptureInfo).value<CaptureInfo::Ptr>() ==
              capture)
            succeeded = success;
        },
        nullptr, nullptr, NotificationCenter::Delivery::MainThread);
  };
  const auto done = observe(SHShareCompletedSuccessfully, true);
  const auto failed = observe(SHShareFailed, false);

  bench::resetPeakRss();
  const double cpuBefore = bench::processCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  manager.share(capture);
  while (!succeeded) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  bench::ProgramRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpuSeconds = bench::processCpuSeconds() - cpuBefore;
  run.maxRssKilobytes = long(bench::residentKilobytes("VmHWM:"));
  center.removeObserver(done);
  center.removeObserver(failed);
  // The handler lets go of the share just after its outcome; the next share waits for that.
  ShareHandlerBase *handler = manager.findShareHandlerForProfile(*profile, guid);
  while (handler && handler->currentlySharing()) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!*succeeded || !QFile::remove(served(QStringLiteral("Bench.mp4")))) return std::nullopt;
  return run;
}

// One `curl -T` of the file to the same folder of the same server, the password from a netrc file.
std::optional<bench::ProgramRun> curlUpload(Type type, const QString &file) {
  const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
  if (curl.isEmpty()) return std::nullopt;
  const QString netrc = gRoad->dir.filePath(QStringLiteral("netrc"));
  if (!QFile::exists(netrc)) {
    QFile netrcFile(netrc);
    if (!netrcFile.open(QIODevice::WriteOnly)) return std::nullopt;
    netrcFile.write(QStringLiteral("machine 127.0.0.1 login %1 password \"%2\"\n")
                        .arg(kUser, kPassword)
                        .toUtf8());
  }
  const QString url = QStringLiteral("%1://127.0.0.1:%2/%3/curl.mp4")
                          .arg(type == Type::FTP ? QStringLiteral("ftp") : QStringLiteral("sftp"))
                          .arg(type == Type::FTP ? gRoad->ftp.port : gRoad->sftp.port)
                          .arg(kFolder);
  std::vector<QByteArray> arguments = {
      curl.toLocal8Bit(), "-s", "-S", "--netrc-file", netrc.toLocal8Bit(), "-T", file.toLocal8Bit(),
      url.toLocal8Bit()};
  // A loopback server made for this run: curl does not check its key (we do).
  if (type == Type::SFTP) arguments.push_back("-k");
  const bench::ProgramRun run = bench::runProgram(arguments);
  if (!run.exitedCleanly() || !QFile::remove(served(QStringLiteral("curl.mp4"))))
    return std::nullopt;
  return run;
}

void BM_ShareAgainstCurl(benchmark::State &state, Type type) {
  const int megabytes = int(state.range(0));
  const QString file = captureFile(megabytes);
  const QString guid = type == Type::FTP ? gRoad->ftpGuid : gRoad->sftpGuid;
  if (file.isEmpty()) {
    state.SkipWithError("no capture file");
    return;
  }
  // One share before the timed ones: the keyring and the server are warm for curl and us alike.
  if (!freshCapture(file, megabytes) || !veskShare(guid, file) || !curlUpload(type, file)) {
    state.SkipWithError("the first upload failed");
    return;
  }
  const auto fresh = [&](auto upload) {
    return [&, upload]() -> std::optional<bench::ProgramRun> {
      if (!freshCapture(file, megabytes)) return std::nullopt;
      return upload();
    };
  };
  bench::timeAgainstCurl(
      state, megabytes, fresh([&] { return veskShare(guid, file); }),
      fresh([&] { return curlUpload(type, file); }), "the share failed");
}

BENCHMARK_CAPTURE(BM_ShareAgainstCurl, ftp, Type::FTP)
    ->Arg(1)
    ->Arg(50)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShareAgainstCurl, sftp, Type::SFTP)
    ->Arg(1)
    ->Arg(50)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The machine's load average, which the figures are read against.
void printLoad(const char *when) {
  QFile loadavg(QStringLiteral("/proc/loadavg"));
  if (loadavg.open(QIODevice::ReadOnly))
    std::printf("load average %s: %s", when, loadavg.readAll().constData());
}

// Runs the program again under a private D-Bus session and keyring; returns only on failure.
void restartWithPrivateKeyring(char **argv) {
  qputenv("VESK_BENCH_KEYRING", "1");
  std::vector<char *> arguments = {const_cast<char *>("dbus-run-session"), const_cast<char *>("--"),
                                   const_cast<char *>(VESK_WITH_KEYRING)};
  for (char **argument = argv; *argument; ++argument) arguments.push_back(*argument);
  arguments.push_back(nullptr);
  execvp(arguments[0], arguments.data());
  perror("dbus-run-session");
}

}  // namespace

int main(int argc, char **argv) {
  if (qgetenv("VESK_BENCH_KEYRING").isEmpty()) {
    restartWithPrivateKeyring(argv);
    return 1;
  }
  Road road;
  gRoad = &road;
  // A home of its own: the profiles, known_hosts and the journal of shares in flight.
  for (const char *folder :
       {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
    const QString path = road.dir.filePath(QStringLiteral("home/") + QString::fromLatin1(folder));
    QDir().mkpath(path);
    qputenv(folder, path.toUtf8());
  }
  QDir().mkpath(road.dir.filePath(QStringLiteral("root/") + kFolder));
  for (int i = 1; i <= kEarlierCaptures; ++i) {
    QFile earlier(served(QStringLiteral("Capture %1.png").arg(i)));
    if (!earlier.open(QIODevice::WriteOnly)) return 1;
  }
  // The servers first: they keep every core.
  if (!startServer(road.ftp, "ftp") || !startServer(road.sftp, "sftp")) {
    std::fprintf(stderr, "the servers did not start\n");
    return 1;
  }
  // Before any thread of ours exists, so that every one runs on the bench's cores.
  if (!bench::pinToBenchCores()) {
    std::fprintf(stderr, "VESK_BENCH_CORES: not cores of this machine\n");
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!registerBuiltinDestinations(road.loader, road.registry)) return 1;
  road.profiles = std::make_unique<ProfileManager>(road.loader);
  road.manager = std::make_unique<ShareManager2>(
      *road.profiles, road.registry, [](const QString &message, const QString &) {
        std::fprintf(stderr, "alert: %s\n", qPrintable(message));
      });
  road.ftpGuid = registerDestination(Type::FTP, road.ftp.port);
  road.sftpGuid = registerDestination(Type::SFTP, road.sftp.port);
  if (road.ftpGuid.isEmpty() || road.sftpGuid.isEmpty() || !trustHostKey(road.sftp)) {
    std::fprintf(stderr, "the destinations could not be set up\n");
    stopServer(road.ftp);
    stopServer(road.sftp);
    return 1;
  }
  printLoad("before");

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printLoad("after");
  road.manager.reset();
  stopServer(road.ftp);
  stopServer(road.sftp);
  return 0;
}
