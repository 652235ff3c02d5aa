/*
 * Runs an external Python helper that serves FTP and SFTP over one directory, and reads its
 * standard output. The constructor passes the password through the environment and the options as
 * arguments. It then waits for a "ready" line and takes the ports from the "ftp N" and "sftp N"
 * lines. events() returns the lines after "ready", and files() lists what landed under root().
 */
#include "support/destinations/FtpPeers.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpServer>

#include "support/Wait.h"

namespace vesk::test {

FtpPeers::FtpPeers(const Options &options) {
  QDir().mkpath(root());
  // With no key path given, a file inside the temporary directory is passed to the helper instead.
  mHostKeyPath = options.hostKeyPath.isEmpty() ? mDir.filePath(QStringLiteral("host_key"))
                                               : options.hostKeyPath;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("FTP_PEERS_PASSWORD"), kPassword);
  environment.insert(QStringLiteral("PYTHONWARNINGS"), QStringLiteral("ignore"));
  mProcess.setProcessEnvironment(environment);
  // The helper's stderr goes straight to the test's stderr, while stdout is kept for parsing.
  mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList arguments = {QStringLiteral(VESK_TEST_SUPPORT_DIR "/../destinations/ftp/ftp-peers"),
                           QStringLiteral("--root"),
                           root(),
                           QStringLiteral("--user"),
                           kUser,
                           QStringLiteral("--host-key"),
                           mHostKeyPath,
                           QStringLiteral("--sftp-port"),
                           QString::number(options.sftpPort)};
  // Zero or negative limits leave the option off.
  if (options.ftpReadLimit > 0)
    arguments << QStringLiteral("--ftp-read-limit") << QString::number(options.ftpReadLimit);
  if (options.sftpWriteLimit > 0)
    arguments << QStringLiteral("--sftp-write-limit") << QString::number(options.sftpWriteLimit);
  if (!options.ftpFault.isEmpty()) arguments << QStringLiteral("--ftp-fault") << options.ftpFault;
  if (!options.sftpFault.isEmpty())
    arguments << QStringLiteral("--sftp-fault") << options.sftpFault;
  mProcess.start(QStringLiteral("/usr/bin/python3"), arguments);
  QElapsedTimer timer;
  timer.start();
  // Stops on "ready", after 20 s scaled by kSlowdown, or when the process exits. Ports are then
  // parsed from whatever output arrived.
  while (!mOutput.contains("ready\n") && timer.elapsed() < 20000 * kSlowdown &&
         mProcess.state() != QProcess::NotRunning) {
    mProcess.waitForReadyRead(200);
    mOutput += mProcess.readAllStandardOutput();
  }
  for (const QByteArray &line : mOutput.split('\n')) {
    // A line "ftp 2121" gives the port 2121.
    if (line.startsWith("ftp ")) mFtpPort = quint16(line.mid(4).toUInt());
    if (line.startsWith("sftp ")) mSftpPort = quint16(line.mid(5).toUInt());
  }
}

FtpPeers::~FtpPeers() {
  // Closes the helper's input first, waits up to 5 s for it to exit, then kills it and waits 2 s
  // more.
  mProcess.closeWriteChannel();
  if (!mProcess.waitForFinished(5000)) {
    mProcess.kill();
    mProcess.waitForFinished(2000);
  }
}

QStringList FtpPeers::events() {
  mProcess.waitForReadyRead(100);
  mOutput += mProcess.readAllStandardOutput();
  // Each call re-reads the whole output, so it returns every event since start-up, with empty
  // lines dropped.
  const QString text = QString::fromUtf8(mOutput.mid(mOutput.indexOf("ready\n") + 6));
  return text.split(u'\n', Qt::SkipEmptyParts);
}

QStringList FtpPeers::files() const {
  QStringList found;
  // Lists files recursively, hidden ones included, as paths relative to root, sorted.
  QDirIterator it(root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) found << QDir(root()).relativeFilePath(it.next());
  found.sort();
  return found;
}

// Tries up to 200 random ports in [20000, 49152). The probe closes when it leaves scope, so the
// port was only free at that moment; 0 means none bound.
quint16 FtpPeers::unusedPort() {
  for (int attempt = 0; attempt < 200; ++attempt) {
    QTcpServer probe;
    if (probe.listen(QHostAddress::LocalHost,
                     quint16(QRandomGenerator::global()->bounded(20000, 49152))))
      return probe.serverPort();
  }
  return 0;
}

// Returns the second space-separated field of ssh-keygen -l output, the fingerprint; it is empty
// if the tool gives no output.
QString FtpPeers::hostKeyFingerprint() const {
  QProcess keygen;
  keygen.start(QStringLiteral("ssh-keygen"),
               {QStringLiteral("-l"), QStringLiteral("-f"), mHostKeyPath});
  keygen.waitForFinished(10000);
  // "256 SHA256:abc... comment (ED25519)"
  return QString::fromUtf8(keygen.readAllStandardOutput()).section(u' ', 1, 1);
}

}  // namespace vesk::test
