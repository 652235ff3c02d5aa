#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vesk::test {

// The FTP (pyftpdlib) and SFTP (asyncssh) servers of tests/destinations/ftp/ftp-peers on free
// loopback ports, serving one temporary folder with password logins, for as long as the object
// lives. kUser may do everything; "nodelete" (same password) may not delete. A fault of the first
// upload, when asked for, shows in events() as "fault <kind>" once it struck.
class FtpPeers {
 public:
  // A user name and password each holding a ":", so that a login that joins them breaks.
  static inline const QString kUser = QStringLiteral("ann:vesk");
  static inline const QString kPassword = QStringLiteral("p:ss w\u00f6rd");
  static inline const QString kNoDeleteUser = QStringLiteral("nodelete");

  struct Options {
    qint64 ftpReadLimit = 0;    // upload bytes per second; 0: no limit
    qint64 sftpWriteLimit = 0;  // the same for SFTP
    quint16 sftpPort = 0;     // 0: a free one
    QString hostKeyPath;      // empty: a new key in the peers' folder
    // A fault of the first upload (see ftp-peers): "cut-body:<bytes>", "stall-body:<bytes>" or
    // "lose-reply"; empty: none.
    QString ftpFault;
    QString sftpFault;
  };

  FtpPeers() : FtpPeers(Options()) {}
  explicit FtpPeers(const Options &options);
  ~FtpPeers();
  FtpPeers(const FtpPeers &) = delete;
  FtpPeers &operator=(const FtpPeers &) = delete;

  bool isRunning() const { return mFtpPort != 0 && mSftpPort != 0; }
  quint16 ftpPort() const { return mFtpPort; }
  quint16 sftpPort() const { return mSftpPort; }
  // The served folder and its files.
  QString root() const { return mDir.filePath(QStringLiteral("root")); }
  QString file(const QString &relative) const { return root() + u'/' + relative; }
  // Every file below the root, relative paths, sorted.
  QStringList files() const;
  QString hostKeyPath() const { return mHostKeyPath; }
  // The login events so far ("ftp-login <user>", "sftp-password-ok <user>", ...).
  QStringList events();
  // A loopback port below 49152 that nothing listens on.
  static quint16 unusedPort();
  // The host key's fingerprint as `ssh-keygen -l` prints it.
  QString hostKeyFingerprint() const;

 private:
  QTemporaryDir mDir;
  QString mHostKeyPath;
  QProcess mProcess;
  QByteArray mOutput;
  quint16 mFtpPort = 0;
  quint16 mSftpPort = 0;
};

}  // namespace vesk::test
