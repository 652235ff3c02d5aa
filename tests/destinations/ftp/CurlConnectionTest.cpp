#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>

#include "destinations/ftp/CurlConnection.h"
#include "platform/AtomicFile.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/destinations/FtpPeers.h"
#include <QProcess>
#include <atomic>
#include <thread>

namespace vesk {
namespace {

using Result = CurlConnectionResult;
using Protocol = CurlConnectionSettings::Protocol;
using test::FtpPeers;

class CurlConnectionTest : public ::testing::Test {
 protected:
  // The peers must be running and must have an up folder in their root, because most tests open
  // that folder.
  void SetUp() override {
    ASSERT_TRUE(peers.isRunning());
    ASSERT_TRUE(QDir().mkpath(peers.file("up")));
  }

  CurlConnectionSettings settings(Protocol protocol, const QString &folder = QString()) {
    CurlConnectionSettings s;
    s.protocol = protocol;
    s.host = QStringLiteral("127.0.0.1");
    s.port = protocol == Protocol::FTP ? peers.ftpPort() : peers.sftpPort();
    s.folder = folder;
    s.userName = FtpPeers::kUser;
    s.password = FtpPeers::kPassword;
    s.knownHostsPath = home.file("known_hosts");
    // Every key shown is recorded, and the answer is whatever trustNewKeys holds at that moment,
    // so a test can change it between opens.
    s.hostKeyPrompt = [this](const HostKeyInfo &key) {
      promptedKeys.push_back(key);
      return trustNewKeys;
    };
    return s;
  }
  // Writes the file into the temporary home and returns its path; a failed open or a short write
  // fails the test without stopping it.
  QString writeLocal(const QString &name, const QByteArray &data) {
    const QString path = home.file(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
    return path;
  }
  static QByteArray readAll(const QString &path) {
    QFile file(path);
    // A missing or unreadable file reads as empty bytes, so a comparison against expected contents
    // fails rather than crashes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Counts the server events that begin with sftp-password, which shows whether a password was
  // ever sent.
  int passwordEvents() {
    int count = 0;
    for (const QString &event : peers.events()) count += event.startsWith("sftp-password");
    return count;
  }

  test::TempHome home;
  FtpPeers peers;
  std::vector<HostKeyInfo> promptedKeys;
  bool trustNewKeys = true;
};

TEST_F(CurlConnectionTest, OpensBothProtocolsWithCredentialsHoldingColons) {
  test::forEachRow({Protocol::FTP, Protocol::SFTP}, [&](const Protocol protocol) {
    SCOPED_TRACE(protocol == Protocol::FTP ? "FTP" : "SFTP");
    // Starts at Failed, so an OK result can only come from open writing it.
    Result result = Result::Failed;
    const auto connection = CurlConnection::open(settings(protocol, "up"), &result);
    ASSERT_TRUE(connection);
    EXPECT_EQ(result, Result::OK);
    EXPECT_EQ(connection->folderURL(),
              QStringLiteral("%1://127.0.0.1:%2/up/")
                  .arg(protocol == Protocol::FTP ? "ftp" : "sftp")
                  .arg(protocol == Protocol::FTP ? peers.ftpPort() : peers.sftpPort()));
  });
}

TEST_F(CurlConnectionTest, FailuresToOpenMapToTheirResults) {
  QTcpServer closed;
  // A port taken by listening and then closed, so the no-listener case dials a port the system
  // just gave out and nothing holds now.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 closedPort = closed.serverPort();
  closed.close();  // nothing listens there any more

  for (const Protocol protocol : {Protocol::FTP, Protocol::SFTP}) {
    SCOPED_TRACE(protocol == Protocol::FTP ? "FTP" : "SFTP");
    // Each case changes one setting from a working baseline and names the result it expects. Only
    // the missing folder differs by protocol: Failed for FTP, NotFound for SFTP.
    const struct {
      const char *what;
      std::function<void(CurlConnectionSettings &)> change;
      Result expected;
    } cases[] = {
        {"wrong password", [](auto &s) { s.password = "wrong"; }, Result::LoginDenied},
        {"user name cut at its colon", [](auto &s) { s.userName = "ann"; }, Result::LoginDenied},
        {"no listener", [&](auto &s) { s.port = closedPort; }, Result::CouldNotConnect},
        {"port 0", [](auto &s) { s.port = 0; }, Result::CouldNotConnect},
        {"empty host", [](auto &s) { s.host.clear(); }, Result::CouldNotConnect},
        {"host with a line break", [](auto &s) { s.host = "127.0.0.1\r\nX"; },
         Result::CouldNotConnect},
        {"missing folder", [](auto &s) { s.folder = "no/such"; },
         protocol == Protocol::FTP ? Result::Failed : Result::NotFound},
        {"folder with a line break", [](auto &s) { s.folder = "up\r\nDELE x"; },
         Result::CouldNotConnect},
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      CurlConnectionSettings s = settings(protocol);
      c.change(s);
      // Starts at OK, so each expected failure code has to be written by open.
      Result result = Result::OK;
      EXPECT_FALSE(CurlConnection::open(s, &result));
      EXPECT_EQ(result, c.expected);
    }
  }
}

TEST_F(CurlConnectionTest, AHostCarryingAFolderOpensItOnTheGivenPort) {
  CurlConnectionSettings s = settings(Protocol::FTP);
  // A host followed by a folder after a slash opens that folder on the port from the settings,
  // with no folder set.
  s.host = QStringLiteral("127.0.0.1/up");
  Result result = Result::Failed;
  const auto connection = CurlConnection::open(s, &result);
  ASSERT_TRUE(connection) << int(result);
  EXPECT_EQ(connection->folderURL(), QStringLiteral("ftp://127.0.0.1:%1/up/").arg(peers.ftpPort()));
}

// An FTP folder with a leading "/" is taken from the server's root, as earlier versions did.
TEST_F(CurlConnectionTest, AnFtpFolderWithALeadingSlashStartsAtTheRoot) {
  const QString local = writeLocal("local.bin", "bytes");
  auto connection = CurlConnection::open(settings(Protocol::FTP, "/up"), nullptr);
  ASSERT_TRUE(connection);
  // The leading slash shows up as %2f before the folder, which in an FTP URL makes the path start
  // at the server's root.
  EXPECT_EQ(connection->folderURL(),
            QStringLiteral("ftp://127.0.0.1:%1/%2fup/").arg(peers.ftpPort()));
  EXPECT_EQ(connection->uploadLocalFilePath(local, "a.bin"), Result::OK);
  EXPECT_EQ(connection->deleteRemoteFilename("a.bin"), Result::OK);
  // A folder that is only a slash must open as well.
  EXPECT_TRUE(CurlConnection::open(settings(Protocol::FTP, "/"), nullptr));
  EXPECT_EQ(peers.files(), QStringList());
}

// Blanks, "#", "%", "?" and non-ASCII land in the folder under exactly that name; names with a
// line break or a slash never reach the server.
TEST_F(CurlConnectionTest, NamesArriveExactlyAsGivenAndUnsafeOnesAreRefused) {
  // The 13-byte payload holds a NUL, so an upload that stopped at the first zero byte would arrive
  // shorter.
  const QString local = writeLocal("local.bin", QByteArray("payload\0bytes", 13));
  ASSERT_TRUE(QDir().mkpath(peers.file("a b#%")));
  test::forEachRow({Protocol::FTP, Protocol::SFTP}, [&](const Protocol protocol) {
    SCOPED_TRACE(protocol == Protocol::FTP ? "FTP" : "SFTP");
    // Each protocol's names get their own prefix, f or s, so the two runs in the shared folder
    // never touch each other's files.
    const QString prefix = protocol == Protocol::FTP ? "f" : "s";
    auto connection = CurlConnection::open(settings(protocol, "a b#%"), nullptr);
    ASSERT_TRUE(connection);
    // The name holds a blank, #, a literal %20, ? and a non-ASCII letter; the read of the local
    // peer path shows that none of them was rewritten on the way.
    const QString name = prefix + QStringLiteral(" #1 %20 ?\u00fc.png");
    EXPECT_EQ(connection->remoteNameExists(name), Result::NotFound);
    EXPECT_EQ(connection->uploadLocalFilePath(local, name), Result::OK);
    EXPECT_EQ(readAll(peers.file("a b#%/" + name)), QByteArray("payload\0bytes", 13));
    EXPECT_EQ(connection->remoteNameExists(name), Result::OK);
    // A second upload to a name that now exists is refused with RemoteFileExists and does not
    // write over it.
    EXPECT_EQ(connection->uploadLocalFilePath(local, name), Result::RemoteFileExists);

    for (const QString &bad :
         {QStringLiteral("x\r\nDELE y"), QStringLiteral("../x"), QStringLiteral("..")}) {
      // A name with CR LF, one with a parent step, and .. on its own all give NotFound, for
      // uploads and deletes alike.
      EXPECT_EQ(connection->uploadLocalFilePath(local, bad), Result::NotFound);
      EXPECT_EQ(connection->deleteRemoteFilename(bad), Result::NotFound);
    }
    // A folder, or a path that does not exist, as the local file is a LocalFileError, told apart
    // from server errors.
    EXPECT_EQ(connection->uploadLocalFilePath(home.path(), prefix + "folder"),
              Result::LocalFileError);
    EXPECT_EQ(connection->uploadLocalFilePath(home.file("missing"), prefix + "missing"),
              Result::LocalFileError);

    EXPECT_EQ(connection->deleteRemoteFilename(name), Result::OK);
    EXPECT_FALSE(QFileInfo::exists(peers.file("a b#%/" + name)));
  });
  EXPECT_EQ(peers.files(), QStringList());
}

// An SFTP server's working folder is its own business: the delete names the file the upload's URL
// named, never a same-named file elsewhere. FTP's delete works in the folder it changed into.
TEST_F(CurlConnectionTest, DeleteRemovesTheFileInTheConnectionsFolderOnly) {
  test::forEachRow({Protocol::FTP, Protocol::SFTP}, [&](const Protocol protocol) {
    SCOPED_TRACE(protocol == Protocol::FTP ? "FTP" : "SFTP");
    // The same name is placed both in the root and in up, and each file holds its own path as its
    // contents.
    for (const QString &path : {peers.file("x.png"), peers.file("up/x.png")}) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(path.toUtf8());
    }
    auto connection = CurlConnection::open(settings(protocol, "up"), nullptr);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->deleteRemoteFilename("x.png"), Result::OK);
    // Only the root copy is left, so the delete hit the connection's folder. A second delete and
    // an existence check then both give NotFound.
    EXPECT_EQ(peers.files(), QStringList{"x.png"});
    EXPECT_EQ(connection->deleteRemoteFilename("x.png"), Result::NotFound);
    EXPECT_EQ(connection->remoteNameExists("x.png"), Result::NotFound);
  });
}

TEST_F(CurlConnectionTest, ARefusedDeleteIsAFailedCommand) {
  QFile file(peers.file("up/keep.png"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  CurlConnectionSettings s = settings(Protocol::FTP, "up");
  // A user the peers let log in but not delete with; the refused delete is reported as NotFound
  // and the file stays.
  s.userName = FtpPeers::kNoDeleteUser;
  auto connection = CurlConnection::open(s, nullptr);
  ASSERT_TRUE(connection);
  EXPECT_EQ(connection->deleteRemoteFilename("keep.png"), Result::NotFound);
  EXPECT_TRUE(QFileInfo::exists(peers.file("up/keep.png")));
}

// A file is read a chunk at a time and sent over SFTP in 30,000-byte writes: files that end on,
// just before and just after those boundaries arrive byte for byte, several in one connection.
TEST_F(CurlConnectionTest, FilesEndingAtChunkBoundariesArriveWhole) {
  // The sizes sit one under, on and one over both the local read chunk and the 30,000-byte SFTP
  // write, plus one file of exactly three chunks.
  constexpr qsizetype chunk = CurlConnection::kUploadChunkBytes;
  const qsizetype sizes[] = {1, 29999, 30000, 30001, chunk - 1, chunk, chunk + 1, 3 * chunk};
  test::forEachRow({Protocol::FTP, Protocol::SFTP}, [&](const Protocol protocol) {
    SCOPED_TRACE(protocol == Protocol::FTP ? "FTP" : "SFTP");
    auto connection = CurlConnection::open(settings(protocol, "up"), nullptr);
    ASSERT_TRUE(connection);
    for (const qsizetype size : sizes) {
      SCOPED_TRACE(size);
      // Bytes that differ from one chunk to the next, so a chunk sent twice or out of place shows.
      QByteArray bytes(size, Qt::Uninitialized);
      quint32 value = quint32(size);
      // A linear congruential step seeded with the size; each byte is the top 8 bits of the state,
      // so no two positions or sizes are likely to share a run of bytes.
      for (char &c : bytes) c = char((value = value * 1664525u + 1013904223u) >> 24);
      const QString name = QStringLiteral("%1.bin").arg(size);
      EXPECT_EQ(connection->uploadLocalFilePath(writeLocal(name, bytes), name), Result::OK);
      EXPECT_EQ(readAll(peers.file("up/" + name)), bytes);
      // Each file is deleted right after its check, so the folder is empty when the test ends.
      EXPECT_EQ(connection->deleteRemoteFilename(name), Result::OK);
    }
  });
  EXPECT_EQ(peers.files(), QStringList());
}

// An upload goes under its partial name until every byte is in: a transfer that stalls leaves
// nothing under the capture's name while it runs and nothing at all once the stall bound ended
// it (the FTP server stops reading, the SFTP server answering); a partial file an earlier try
// could not remove is written over.
TEST_F(CurlConnectionTest, AnUploadIsNamedOnlyOnceWholeAndAStallLeavesNothing) {
  test::forEachRow({Protocol::FTP, Protocol::SFTP}, [&](const Protocol protocol) {
    FtpPeers::Options stalling;
    (protocol == Protocol::FTP ? stalling.ftpFault : stalling.sftpFault) = "stall-body:65536";
    FtpPeers faulty(stalling);
    ASSERT_TRUE(faulty.isRunning());
    ASSERT_TRUE(QDir().mkpath(faulty.file("up")));
    CurlConnectionSettings s = settings(protocol, "up");
    s.port = protocol == Protocol::FTP ? faulty.ftpPort() : faulty.sftpPort();
    // A 2-second stall bound, so the stalled 1,048,576-byte upload ends with TimedOut.
    s.stallTimeout = std::chrono::seconds(2);
    const QByteArray bytes(1 << 20, 'v');
    const QString local = writeLocal("big.bin", bytes);
    auto connection = CurlConnection::open(s, nullptr);
    ASSERT_TRUE(connection);

    std::atomic<Result> stalled = Result::OK;
    std::atomic<bool> ended = false;
    // The upload blocks, so it runs on its own thread while the test watches the server's folder;
    // the jthread joins when it goes out of scope.
    std::jthread upload([&] {
      stalled = connection->uploadLocalFilePath(local, "big.png");
      ended = true;
    });
    ASSERT_TRUE(
        test::waitUntil([&] { return QFileInfo(faulty.file("up/.big.png.part")).size() > 0; }));
    EXPECT_FALSE(QFileInfo::exists(faulty.file("up/big.png")));
    ASSERT_TRUE(test::waitUntil([&] { return ended.load(); }));
    EXPECT_EQ(stalled.load(), Result::TimedOut);
    EXPECT_TRUE(faulty.events().contains("fault stall-body"));
    // Once the timeout has ended the upload, the partial file is gone too and the folder is empty.
    EXPECT_EQ(faulty.files(), QStringList());

    // A leftover of an earlier try, as a server that could not be reached would keep it.
    QFile leftover(faulty.file("up/.big.png.part"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("half a file");
    leftover.close();
    // The retry has to write over the stale partial file and leave only big.png holding all
    // 1,048,576 bytes.
    EXPECT_EQ(connection->uploadLocalFilePath(local, "big.png"), Result::OK);
    EXPECT_EQ(faulty.files(), QStringList{"up/big.png"});
    EXPECT_EQ(readAll(faulty.file("up/big.png")), bytes);
    // remoteFileSize reports the size the server holds, here 1,048,576 bytes.
    EXPECT_EQ(connection->remoteFileSize("big.png"), qint64(bytes.size()));
  });
}

// A server that accepts the connection and never greets: the response bound ends the wait, and a
// stop asked for meanwhile ends it at once.
TEST_F(CurlConnectionTest, ASilentServerTimesOutOrIsCancelled) {
  QTcpServer silent;
  // The test never accepts on this listener and never answers, so a client can connect but never
  // gets a greeting.
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  for (const Protocol protocol : {Protocol::FTP, Protocol::SFTP}) {
    SCOPED_TRACE(protocol == Protocol::FTP ? "FTP" : "SFTP");
    CurlConnectionSettings s = settings(protocol);
    s.port = silent.serverPort();
    // All three bounds are 1 second, so the first open ends in TimedOut quickly.
    s.connectTimeout = std::chrono::seconds(1);
    s.responseTimeout = std::chrono::seconds(1);
    s.stallTimeout = std::chrono::seconds(1);
    Result result = Result::OK;
    EXPECT_FALSE(CurlConnection::open(s, &result));
    EXPECT_EQ(result, Result::TimedOut);

    // With 60-second bounds no timeout can end the second open. The stop callback returns false
    // for its first three calls and true from the fourth on, so the result must be Cancelled.
    s.connectTimeout = s.responseTimeout = s.stallTimeout = std::chrono::seconds(60);
    std::atomic<int> asked = 0;
    EXPECT_FALSE(CurlConnection::open(s, &result, [&] { return ++asked > 3; }));
    EXPECT_EQ(result, Result::Cancelled);
  }
}

class CurlConnectionHostKeyTest : public CurlConnectionTest {};

TEST_F(CurlConnectionHostKeyTest, ANewKeyIsShownBeforeAnyPasswordAndKeptOnlyWhenTrusted) {
  const QString knownHosts = home.file("known_hosts");
  // Refusing first shows the key is checked before login: the peer records no password event, and
  // no known_hosts file is written.
  trustNewKeys = false;
  Result result = Result::OK;
  EXPECT_FALSE(CurlConnection::open(settings(Protocol::SFTP), &result));
  EXPECT_EQ(result, Result::HostKeyNotTrusted);
  ASSERT_EQ(promptedKeys.size(), 1u);
  EXPECT_EQ(promptedKeys[0].host, "127.0.0.1");
  EXPECT_EQ(promptedKeys[0].port, peers.sftpPort());
  EXPECT_EQ(promptedKeys[0].keyType, "ssh-ed25519");
  EXPECT_EQ(promptedKeys[0].fingerprint, peers.hostKeyFingerprint());
  EXPECT_TRUE(promptedKeys[0].fingerprint.startsWith("SHA256:"));
  EXPECT_EQ(passwordEvents(), 0);
  EXPECT_FALSE(QFileInfo::exists(knownHosts));

  trustNewKeys = true;
  // The refused key was not kept, so this open prompts a second time, and trusting it writes
  // known_hosts.
  EXPECT_TRUE(CurlConnection::open(settings(Protocol::SFTP), &result));
  EXPECT_EQ(promptedKeys.size(), 2u);
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(knownHosts).constData(), &info), 0);
  // The written file may be read and written by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const QByteArray line = readAll(knownHosts);
  // The entry uses the bracketed [host]:port form for a non-default port, then the key type and
  // the base64 key.
  EXPECT_TRUE(line.startsWith(
      QStringLiteral("[127.0.0.1]:%1 ssh-ed25519 AAAA").arg(peers.sftpPort()).toUtf8()))
      << line.constData();
  // OpenSSH reads the entry and finds the same key.
  QProcess keygen;
  keygen.start("ssh-keygen",
               {"-F", QStringLiteral("[127.0.0.1]:%1").arg(peers.sftpPort()), "-f", knownHosts});
  // ssh-keygen -F exits with 0 only when it finds an entry for that host and port in the file.
  keygen.waitForFinished(10000);
  EXPECT_EQ(keygen.exitCode(), 0);

  EXPECT_TRUE(CurlConnection::open(settings(Protocol::SFTP), &result));
  EXPECT_EQ(promptedKeys.size(), 2u) << "a trusted key is not asked about again";
}

TEST_F(CurlConnectionHostKeyTest, AChangedKeyIsRefusedWithoutSendingThePassword) {
  // A first open against the original peer records its key in known_hosts.
  ASSERT_TRUE(CurlConnection::open(settings(Protocol::SFTP), nullptr));
  const quint16 port = peers.sftpPort();
  FtpPeers replaced;
  ASSERT_TRUE(replaced.isRunning());
  // The other server, with a key of its own, on the port the first one's key is recorded for.
  CurlConnectionSettings s = settings(Protocol::SFTP);
  s.port = replaced.sftpPort();
  const QByteArray recorded = readAll(s.knownHostsPath);
  // The recorded line is rewritten to name the replacement server's port, so that port is now tied
  // to a key the replacement does not hold.
  ASSERT_TRUE(AtomicFile::write(
      s.knownHostsPath, QByteArray(recorded).replace(
                            QStringLiteral("[127.0.0.1]:%1").arg(port).toUtf8(),
                            QStringLiteral("[127.0.0.1]:%1").arg(replaced.sftpPort()).toUtf8())));
  promptedKeys.clear();
  Result result = Result::OK;
  // A key that does not match the one recorded must give HostKeyChanged with no prompt, and no
  // password may reach the replacement server.
  EXPECT_FALSE(CurlConnection::open(s, &result));
  EXPECT_EQ(result, Result::HostKeyChanged);
  EXPECT_TRUE(promptedKeys.empty());
  int passwords = 0;
  for (const QString &event : replaced.events()) passwords += event.startsWith("sftp-password");
  EXPECT_EQ(passwords, 0);
}

// Raw libcurl codes go in as ints, and several map to the same result; 9 and 79 fall through to
// Failed.
TEST(CurlConnectionResults, LibcurlCodesMapToResults) {
  const struct {
    int code;
    Result result;
  } cases[] = {{0, Result::OK},
               {3, Result::CouldNotConnect},
               {6, Result::CouldNotConnect},
               {7, Result::CouldNotConnect},
               {8, Result::CouldNotConnect},
               {30, Result::CouldNotConnect},
               {11, Result::LoginDenied},
               {67, Result::LoginDenied},
               {60, Result::HostKeyChanged},
               {28, Result::TimedOut},
               {26, Result::LocalFileError},
               {21, Result::NotFound},
               {78, Result::NotFound},
               {73, Result::RemoteFileExists},
               {42, Result::Cancelled},
               {9, Result::Failed},
               {79, Result::Failed}};
  for (const auto &c : cases)
    EXPECT_EQ(CurlConnection::resultForCurlCode(c.code), c.result) << c.code;
}

}  // namespace
}  // namespace vesk
