/*
 * Tests FTPShareHandler against local FTP and SFTP peers through ShareHandlerHarness: file name
 * correction, uploads and embed templates, the naming of re-shares, cancels, cut or unanswered
 * transfers, slow servers and the progress they report, deletes, login prompts and stored
 * passwords, host-key trust, and shares while the program is ending or no keyring exists. The
 * fixture's handler() injects a login callback that records each prefill and answers with the next
 * queued reply, or cancels when none is left, and a host-key callback that records each key and
 * trusts it. Tests queue replies in loginAnswers before a share and read logins, keys and the
 * peers' events after it.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTcpServer>

#include "destinations/ftp/FTPLoginController.h"
#include "destinations/ftp/FTPProfile.h"
#include "destinations/ftp/FTPShareHandler.h"
#include "core/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "sharing/PasswordKeeper.h"
#include "support/ChildProcess.h"
#include "support/ModalDialogs.h"
#include "support/ProgramEnding.h"
#include "support/Screenshots.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/destinations/FtpPeers.h"
#include "support/sharing/ShareHandlerHarness.h"
#include <QProcess>

namespace vesk {
namespace {

using test::FtpPeers;
using test::ShareOutcome;
using Type = FTPProfile::Type;

class FTPShareHandlerTest : public ::testing::Test {
 protected:
  // Every test needs the fixture's peers, so a peer that failed to start stops the test at once.
  void SetUp() override { ASSERT_TRUE(peers.isRunning()); }

  // A port of 0 picks the fixture peer's port for the type; a non-empty folder is created on the
  // peer. The profile keeps its password in the keychain but none is stored yet, so tests call
  // storePassword themselves.
  std::shared_ptr<FTPProfile> profile(Type type, const QString &folder, quint16 port = 0) {
    auto p = std::make_shared<FTPProfile>();
    p->setFtpType(type);
    p->setHost(QStringLiteral("127.0.0.1"));
    p->setPort(QString::number(port                ? port
                               : type == Type::FTP ? peers.ftpPort()
                                                   : peers.sftpPort()));
    p->setPath(folder);
    p->setUserName(FtpPeers::kUser);
    p->setStorePasswordInKeychain(true);
    if (!folder.isEmpty()) {
      EXPECT_TRUE(QDir().mkpath(peers.file(folder)));
    }
    return p;
  }
  // The keychain entry is keyed by keychainHost (host and port), user name and the share type, so
  // a profile whose port changes needs its password stored again.
  static void storePassword(const FTPProfile &p, const QString &password) {
    ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain(password, p.keychainHost(), p.userName(),
                                                       FTPProfile::kKeychainShareType));
  }
  std::unique_ptr<FTPShareHandler> handler() {
    return std::make_unique<FTPShareHandler>(
        [this](const FTPLoginInformation &prefill) -> std::optional<FTPLoginInformation> {
          logins.push_back(prefill);
          if (loginAnswers.empty()) return std::nullopt;
          const auto answer = loginAnswers.front();
          loginAnswers.erase(loginAnswers.begin());
          return answer;
        },
        [this](const HostKeyInfo &key) {
          keys.push_back(key);
          return true;
        });
  }
  // The counter gives each capture its own file; the size set on the capture is what fills [width]
  // and [height].
  CaptureInfo::Ptr png(const QString &title, QSize size = QSize(8, 600)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    const QString path = harness.path(QStringLiteral("capture-%1.png").arg(++captures));
    EXPECT_TRUE(image.save(path));
    auto capture = test::ShareHandlerHarness::capture(title, path);
    capture->setSize(size);
    capture->setFileType("png");
    return capture;
  }
  // Each matching event adds one, since a bool adds 0 or 1.
  int failedLogins() {
    int count = 0;
    for (const QString &event : peers.events())
      count += event.startsWith("ftp-login-failed") || event.startsWith("sftp-password-refused");
    return count;
  }

  test::TempHome home;
  FtpPeers peers;
  test::ShareHandlerHarness harness;
  std::vector<FTPLoginInformation> logins;
  std::vector<FTPLoginInformation> loginAnswers;
  std::vector<HostKeyInfo> keys;
  int captures = 0;
};

TEST_F(FTPShareHandlerTest, TitlesBecomeNamesWithoutUnsafeCharacters) {
  FTPShareHandler ftp;
  const struct {
    QString title, name;
  } cases[] = {
      {"Q3 report: v2?", "Q3_report__v2_"},
      {R"(a\b/c:d*e?f"g<h>i|j k)", "a_b_c_d_e_f_g_h_i_j_k"},
      {"line\r\nbreak", "line__break"},
      {"\u00dcber caf\u00e9", "\u00dcber_caf\u00e9"},
  };
  for (const auto &c : cases) EXPECT_EQ(ftp.validateAndCorrectFilename(c.title), c.name);
}

// The title "Q3 report: v2?" becomes the name "Q3_report__v2_.png"; the stored password works, so
// no login is asked for, and the uploaded bytes must equal the capture's.
TEST_F(FTPShareHandlerTest, AnEmbedShareUploadsByteForByteAndFillsTheTemplate) {
  auto p = profile(Type::FTP, "shots");
  p->setIsEmbed(true);
  p->setImageEmbedCode(
      R"(<img src="http://ex.test/shots/[filename]" width="[width]" height="[height]">)");
  storePassword(*p, FtpPeers::kPassword);
  auto ftp = handler();
  const auto capture = png("Q3 report: v2?");
  const ShareOutcome outcome = harness.share(*ftp, capture, p);
  ASSERT_TRUE(outcome.succeeded) << qPrintable(outcome.error.value("errorMessage").toString());
  EXPECT_TRUE(logins.empty());
  EXPECT_EQ(peers.files(), QStringList{"shots/Q3_report__v2_.png"});
  EXPECT_EQ(test::ShareHandlerHarness::readAll(peers.file("shots/Q3_report__v2_.png")),
            test::ShareHandlerHarness::readAll(capture->filePath()));
  // For the 8-pixel width the template gets " 8", with a leading space, and 600 for the height.
  const QString code =
      R"(<img src="http://ex.test/shots/Q3_report__v2_.png" width=" 8" height="600">)";
  EXPECT_EQ(capture->url(), code);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), code);
  // The capture's record keeps both the path on the server and the bare file name.
  EXPECT_EQ(capture->profileSpecificInfo(),
            (QVariantMap{{"uploadedPath", "shots/Q3_report__v2_.png"},
                         {"fileName", "Q3_report__v2_.png"}}));
  EXPECT_EQ(failedLogins(), 0);
}

TEST_F(FTPShareHandlerTest, ReSharesKeepTheRecordedNameAndNewSharesTakeAFreeOne) {
  // Runs the same steps for each type against its own folder.
  test::forEachRow({Type::FTP, Type::SFTP}, [&](const Type type) {
    SCOPED_TRACE(type == Type::FTP ? "FTP" : "SFTP");
    const QString folder = type == Type::FTP ? "f" : "s";
    auto p = profile(type, folder);
    storePassword(*p, FtpPeers::kPassword);
    auto ftp = handler();
    QGuiApplication::clipboard()->setText("before");

    const auto first = png("shot");
    ASSERT_TRUE(harness.share(*ftp, first, p).succeeded);
    // Without embed code the clipboard keeps what it held.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before") << "no embed code: clipboard kept";
    ASSERT_TRUE(QFile::remove(peers.file(folder + "/shot.png")));
    // With the server's copy removed, a re-share uploads again under the recorded name.
    ASSERT_TRUE(harness.share(*ftp, first, p).succeeded);
    EXPECT_EQ(first->profileSpecificInfo().value("fileName"), "shot.png");

    // A re-share of a file still there uploads nothing: the server's copy stays as it is.
    QFile marker(peers.file(folder + "/shot.png"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("kept");
    marker.close();
    ASSERT_TRUE(harness.share(*ftp, first, p).succeeded);
    EXPECT_EQ(test::ShareHandlerHarness::readAll(peers.file(folder + "/shot.png")), "kept");

    // With shot.png still on the server under the first capture's record and shot-1.png taken by
    // another file, the new capture gets shot-2.png.
    QFile taken(peers.file(folder + "/shot-1.png"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    const auto second = png("shot");
    ASSERT_TRUE(harness.share(*ftp, second, p).succeeded);
    EXPECT_EQ(second->profileSpecificInfo().value("uploadedPath"), folder + "/shot-2.png");
    EXPECT_TRUE(logins.empty());
  });
}

// The folder a user shares to fills with captures: an SFTP share proves it is there without
// reading its listing, which costs a request per batch of names.
TEST_F(FTPShareHandlerTest, AnSftpShareIntoAFullFolderNeverReadsItsListing) {
  // Two hundred earlier captures fill the folder; the share must still succeed and the peer must
  // log no "sftp-listdir".
  auto p = profile(Type::SFTP, "full");
  for (int i = 1; i <= 200; ++i) {
    QFile earlier(peers.file(QStringLiteral("full/Capture %1.png").arg(i)));
    // Opening for writing creates an empty file, closed when the QFile goes at the end of the loop
    // pass.
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  }
  storePassword(*p, FtpPeers::kPassword);
  auto ftp = handler();
  const auto capture = png("shot");
  ASSERT_TRUE(harness.share(*ftp, capture, p).succeeded);
  EXPECT_EQ(test::ShareHandlerHarness::readAll(peers.file("full/shot.png")),
            test::ShareHandlerHarness::readAll(capture->filePath()));
  const QStringList events = peers.events();
  EXPECT_TRUE(events.filter("sftp-listdir").isEmpty()) << qPrintable(events.join(u'\n'));
}

TEST_F(FTPShareHandlerTest, ACancelEndsTheUploadAndLeavesNoFile) {
  // At 20 MiB a second the 100 MiB file takes about five seconds, so the cancel at the tenth
  // progress report lands mid-transfer.
  FtpPeers::Options throttled;
  throttled.ftpReadLimit = 20 * 1024 * 1024;
  FtpPeers slow(throttled);
  ASSERT_TRUE(slow.isRunning());
  ASSERT_TRUE(QDir().mkpath(slow.file("up")));
  auto p = profile(Type::FTP, QString(), slow.ftpPort());
  p->setPath("up");
  storePassword(*p, FtpPeers::kPassword);
  const QString movie = harness.path("big.mp4");
  {
    QFile file(movie);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // resize makes a file of zeros of that size without writing it.
    ASSERT_TRUE(file.resize(100 * 1024 * 1024));
  }
  auto capture = test::ShareHandlerHarness::capture("movie", movie);
  capture->setFileType("mp4");
  QGuiApplication::clipboard()->setText("before");
  auto ftp = handler();
  bool cancelled = false;
  // Cancels at the tenth progress report; nothing may be left on the server and the clipboard must
  // keep what it held.
  const ShareOutcome outcome = harness.shareCancelledAt(*ftp, capture, p, 10, &cancelled);
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::UploadCancelled);
  EXPECT_EQ(outcome.error.value("errorTitle"), "Upload Cancelled");
  EXPECT_EQ(slow.files(), QStringList());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

// A transfer the server cuts mid-body fails and leaves nothing; one whose last answer is lost
// (FTP's 226, SFTP's close) arrived whole, so it gets its name and is shared. Either way the
// server holds only what the capture's record knows, and a share after it takes no "-1" name.
TEST_F(FTPShareHandlerTest, ACutOrUnansweredUploadLeavesOnlyWhatTheRecordKnows) {
  const struct {
    const char *name;
    Type type;
    QString fault;
    bool shared;
  } rows[] = {
      {"FTP cut", Type::FTP, "cut-body:65536", false},
      {"SFTP cut", Type::SFTP, "cut-body:65536", false},
      {"FTP 226 lost", Type::FTP, "lose-reply", true},
      {"SFTP close lost", Type::SFTP, "lose-reply", true},
  };
  const QString movie = harness.path("movie.mp4");
  {
    QFile file(movie);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A 1 MiB body, so there is a body to cut and a whole file to compare.
    ASSERT_EQ(file.write(QByteArray(1 << 20, 'm')), 1 << 20);
  }
  test::forEachRow(rows, [&](const auto &row) {
    FtpPeers::Options options;
    (row.type == Type::FTP ? options.ftpFault : options.sftpFault) = row.fault;
    FtpPeers faulty(options);
    ASSERT_TRUE(faulty.isRunning());
    ASSERT_TRUE(QDir().mkpath(faulty.file("up")));
    auto p =
        profile(row.type, QString(), row.type == Type::FTP ? faulty.ftpPort() : faulty.sftpPort());
    p->setPath("up");
    storePassword(*p, FtpPeers::kPassword);
    auto ftp = handler();
    auto capture = test::ShareHandlerHarness::capture("clip", movie);
    capture->setFileType("mp4");

    const ShareOutcome outcome = harness.share(*ftp, capture, p);
    // section(':', 0, 0) keeps the fault's name before the colon, so "cut-body:65536" is looked up
    // as the event "fault cut-body".
    EXPECT_TRUE(faulty.events().contains("fault " + row.fault.section(':', 0, 0)));
    if (row.shared) {
      ASSERT_TRUE(outcome.succeeded) << qPrintable(outcome.error.value("errorMessage").toString());
      EXPECT_EQ(faulty.files(), QStringList{"up/clip.mp4"});
      EXPECT_EQ(test::ShareHandlerHarness::readAll(faulty.file("up/clip.mp4")),
                test::ShareHandlerHarness::readAll(movie));
      EXPECT_EQ(capture->profileSpecificInfo().value("uploadedPath"), "up/clip.mp4");
    } else {
      EXPECT_FALSE(outcome.succeeded);
      EXPECT_EQ(outcome.error.value("errorTitle"), "Vesk Warning");
      EXPECT_EQ(outcome.error.value("errorMessage"),
                "Your capture was not shared but is in your History.");
      EXPECT_EQ(faulty.files(), QStringList());
    }
    // Shared again, the capture goes up (or stays) under its one name.
    ASSERT_TRUE(harness.share(*ftp, capture, p).succeeded);
    EXPECT_EQ(faulty.files(), QStringList{"up/clip.mp4"});
  });
}

// A server that reads slowly takes the last of an upload from the kernel's buffers long after the
// program handed it over (the whole capture, here), and longer than the bound of the server's last
// answer: the share still succeeds. The upload window never runs ahead of what the server has
// received by more than what the server's receive buffer holds, so it does not reach 100 % and go,
// taking its Stop with it, while the server is still receiving.
TEST_F(FTPShareHandlerTest, AServerThatReadsSlowlyGetsTheCaptureAndTheProgressFollowsIt) {
  // FTP's 800,000 bytes take 32 seconds at 25,000 bytes a second, over the 15-second bound the row
  // notes; SFTP's 300,000 take 12.
  constexpr qint64 kBytesPerSecond = 25000;
  constexpr qint64 kAheadBound = 384 * 1024;
  const struct {
    Type type;
    qint64 size;  // FTP: more than the 15 s bound of the answer takes at that rate
  } rows[] = {{Type::FTP, 800 * 1000}, {Type::SFTP, 300 * 1000}};
  test::forEachRow(rows, [&](const auto &row) {
    FtpPeers::Options options;
    (row.type == Type::FTP ? options.ftpReadLimit : options.sftpWriteLimit) = kBytesPerSecond;
    FtpPeers slow(options);
    ASSERT_TRUE(slow.isRunning());
    ASSERT_TRUE(QDir().mkpath(slow.file("up")));
    auto p = profile(row.type, QString(),
                     row.type == Type::FTP ? slow.ftpPort() : slow.sftpPort());
    p->setPath("up");
    storePassword(*p, FtpPeers::kPassword);
    const QString movie = harness.path("slow.mp4");
    ASSERT_TRUE(test::ShareHandlerHarness::writeFile(movie, QByteArray(row.size, 'm')));
    auto capture = test::ShareHandlerHarness::capture("clip", movie);
    capture->setFileType("mp4");

    // On the share's thread, as each progress report leaves the handler.
    qint64 mostAhead = 0;
    // Only its address is used, as the key that removes the observer after the share; the observer
    // captures locals by reference, so it must go before they do.
    const int owner = 0;
    NotificationCenter::defaultCenter().addObserver(
        SHShareUpdateProgress,
        [&](const Notification &note) {
          const qint64 shown = note.userInfo.value(ShareHandlerBase::kBytesSent).toLongLong();
          // The received size is the larger of the partial and the final file, since the bytes may
          // sit under either name.
          const qint64 received = std::max(QFileInfo(slow.file("up/.clip.mp4.part")).size(),
                                            QFileInfo(slow.file("up/clip.mp4")).size());
          mostAhead = std::max(mostAhead, shown - received);
        },
        nullptr, &owner);
    auto ftp = handler();
    const ShareOutcome outcome = harness.share(*ftp, capture, p);
    NotificationCenter::defaultCenter().removeOwner(&owner);
    EXPECT_TRUE(outcome.succeeded) << qPrintable(outcome.error.value("errorMessage").toString());
    EXPECT_EQ(slow.files(), QStringList{"up/clip.mp4"});
    EXPECT_EQ(QFileInfo(slow.file("up/clip.mp4")).size(), row.size);
    EXPECT_LE(mostAhead, kAheadBound);
    // The last progress report must equal the whole file.
    ASSERT_FALSE(outcome.bytesSent.empty());
    EXPECT_EQ(outcome.bytesSent.back(), row.size);
  });
}

TEST_F(FTPShareHandlerTest, ACancelBeforeASilentServerGreetsEndsTheShare) {
  // Listens on localhost but never sends anything, so the share waits for a greeting that never
  // comes.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  auto p = profile(Type::FTP, QString(), silent.serverPort());
  storePassword(*p, FtpPeers::kPassword);
  auto ftp = handler();
  bool cancelled = false;
  // Cancelled at the share's first report, before the server has said anything.
  const ShareOutcome outcome = harness.shareCancelledAt(*ftp, png("x"), p, 0, &cancelled);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::UploadCancelled);
}

TEST_F(FTPShareHandlerTest, DeletesRemoveTheUploadedFileAndOnlyNotFoundCountsAsGone) {
  auto p = profile(Type::SFTP, "up");
  storePassword(*p, FtpPeers::kPassword);
  auto ftp = handler();
  const auto capture = png("x");
  ASSERT_TRUE(harness.share(*ftp, capture, p).succeeded);
  // A file of the same name at the peer's root must survive the delete of the one in "up".
  QFile decoy(peers.file("x.png"));
  ASSERT_TRUE(decoy.open(QIODevice::WriteOnly));
  decoy.close();
  EXPECT_EQ(peers.files(), (QStringList{"up/x.png", "x.png"}));
  EXPECT_TRUE(harness.remove(*ftp, capture, p).succeeded);
  EXPECT_EQ(peers.files(), QStringList{"x.png"});
  // A second delete of a file already gone must still succeed.
  EXPECT_TRUE(harness.remove(*ftp, capture, p).succeeded) << "already gone counts as deleted";

  // This user's deletes are refused; the failure names the capture's title, "Kept one", and the
  // file Kept_one.png stays.
  auto refusing = profile(Type::FTP, "keep");
  refusing->setUserName(FtpPeers::kNoDeleteUser);
  storePassword(*refusing, FtpPeers::kPassword);
  const auto kept = png("Kept one");
  ASSERT_TRUE(harness.share(*ftp, kept, refusing).succeeded);
  const ShareOutcome refused = harness.remove(*ftp, kept, refusing);
  EXPECT_FALSE(refused.succeeded);
  EXPECT_EQ(refused.error.value("errorTitle"), "Delete did not work");
  EXPECT_EQ(refused.error.value("errorMessage"), "Failed to delete file: Kept one.");
  EXPECT_TRUE(QFileInfo::exists(peers.file("keep/Kept_one.png")));
}

// First share: the stored password is refused and no reply is queued, so the one prompt, prefilled
// with the user and marked refused, cancels and nothing is uploaded.
TEST_F(FTPShareHandlerTest, ARefusedPasswordAsksUntilCancelledOrRightAndStoresIt) {
  auto p = profile(Type::FTP, "up");
  storePassword(*p, "wrong");
  auto ftp = handler();
  const ShareOutcome cancelled = harness.share(*ftp, png("a"), p);
  EXPECT_EQ(cancelled.shareError.kind, ShareError::Kind::LoginCancelled);
  EXPECT_EQ(cancelled.error.value("errorTitle"), "Login Cancelled");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].userName, FtpPeers::kUser);
  EXPECT_TRUE(logins[0].refused);
  EXPECT_EQ(peers.files(), QStringList());

  logins.clear();
  // Second share: the first queued reply is refused again, the second works, so two prompts are
  // made and the working password replaces the stored one.
  loginAnswers = {{FtpPeers::kUser, "still wrong", true},
                  {FtpPeers::kUser, FtpPeers::kPassword, true}};
  ASSERT_TRUE(harness.share(*ftp, png("b"), p).succeeded);
  EXPECT_EQ(logins.size(), 2u);
  const auto stored = PasswordKeeper::passwordForHost(p->keychainHost(), p->userName(), "FTP");
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ(**stored, FtpPeers::kPassword);
  // Stored under the escaped account name that tests and other tools look up.
  EXPECT_TRUE(PasswordKeeper::getPasswordFromKeychainFor(
                  QStringLiteral("FTP:127.0.0.1%3A%1:ann%3Avesk").arg(peers.ftpPort()))
                  .value_or(std::nullopt));

  logins.clear();
  // Third share: the stored password now works, so no prompt.
  ASSERT_TRUE(harness.share(*ftp, png("c"), p).succeeded);
  EXPECT_TRUE(logins.empty());
}

// The first SFTP share asks about the peer's key once, with the peer's fingerprint; the second
// finds it trusted and asks nothing.
TEST_F(FTPShareHandlerTest, AnUntrustedOrChangedHostKeyNeverAsksForThePassword) {
  auto p = profile(Type::SFTP, "up");
  storePassword(*p, FtpPeers::kPassword);
  auto ftp = handler();
  ASSERT_TRUE(harness.share(*ftp, png("a"), p).succeeded);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].fingerprint, peers.hostKeyFingerprint());
  ASSERT_TRUE(harness.share(*ftp, png("b"), p).succeeded);
  EXPECT_EQ(keys.size(), 1u);

  // Another server answers on the recorded host and port: its key is not the trusted one.
  const QString knownHosts = KnownHosts::defaultPath();
  FtpPeers other;
  ASSERT_TRUE(other.isRunning());
  QFile file(knownHosts);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray entries = file.readAll();
  file.close();
  // Known-hosts lines name a non-standard port as "[host]:port", so swapping the port moves the
  // first peer's key onto the other peer's port.
  entries.replace(QStringLiteral("]:%1 ").arg(peers.sftpPort()).toUtf8(),
                  QStringLiteral("]:%1 ").arg(other.sftpPort()).toUtf8());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(entries);
  file.close();
  p->setPort(QString::number(other.sftpPort()));
  // Stored again because the keychain host includes the port.
  storePassword(*p, FtpPeers::kPassword);
  const ShareOutcome refused = harness.share(*ftp, png("c"), p);
  EXPECT_FALSE(refused.succeeded);
  // The mismatch fails the share as a changed host key before any login is asked for, and the
  // other peer sees no password attempt.
  EXPECT_EQ(refused.shareError.reason, "hostKeyChanged");
  EXPECT_TRUE(logins.empty());
  for (const QString &event : other.events())
    EXPECT_FALSE(event.startsWith("sftp-password")) << qPrintable(event);
}

// A delete that needs a login the user cancels fails as a cancelled login, so the delete worker
// stops asking for the rest of the batch.
TEST_F(FTPShareHandlerTest, ACancelledLoginFailsTheDeleteAsSuch) {
  auto p = profile(Type::FTP, "up");
  storePassword(*p, FtpPeers::kPassword);
  auto ftp = handler();
  const auto capture = png("gone soon");
  ASSERT_TRUE(harness.share(*ftp, capture, p).succeeded);
  // The stored password no longer works, so the delete must log in; no reply is queued, so the
  // login cancels and the file stays.
  storePassword(*p, "changed since");
  const ShareOutcome outcome = harness.remove(*ftp, capture, p);
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::LoginCancelled);
  EXPECT_EQ(outcome.error.value("errorMessage"), "You need to log in if you want to delete.");
  EXPECT_EQ(peers.files(), QStringList{"up/gone_soon.png"});
}

// A password an earlier version stored under the plain "FTP:<server>:<port>:<user>" is found.
TEST_F(FTPShareHandlerTest, APasswordUnderTheEarlierAccountNameIsFound) {
  auto p = profile(Type::FTP, "up");
  QProcess tool;
  // Stores the password through the desktop secret service under the older account name, reading
  // the secret from standard input.
  tool.start("secret-tool",
             {"store", "--label=legacy", "service", "Vesk", "account",
              PasswordKeeper::legacyKeychainIdentifier(p->keychainHost(), p->userName(), "FTP")});
  ASSERT_TRUE(tool.waitForStarted());
  tool.write(FtpPeers::kPassword.toUtf8());
  tool.closeWriteChannel();
  // Waits up to 20 seconds for the tool to finish.
  ASSERT_TRUE(tool.waitForFinished(20000));
  auto ftp = handler();
  // The share must find the older entry and ask nothing.
  EXPECT_TRUE(harness.share(*ftp, png("legacy"), p).succeeded);
  EXPECT_TRUE(logins.empty());
}

// The real login window, as the handler shows it when no profile password works.
TEST_F(FTPShareHandlerTest, TheLoginWindowAsksAndItsCancelEndsTheShare) {
  auto p = profile(Type::FTP, "up");
  storePassword(*p, "wrong");
  // Without injected callbacks the handler shows its own login window, answered below by its
  // window name "FTPLogin".
  FTPShareHandler ftp;
  QString shownUser;
  test::answerNextModal(
      [&](QWidget *window) {
        auto *login = qobject_cast<FTPLoginController *>(window);
        ASSERT_TRUE(login);
        shownUser = login->userName();
        // The window must open with the user filled in, the password empty and the error message
        // shown.
        EXPECT_TRUE(login->password().isEmpty()) << "the refused keyring password is not shown";
        EXPECT_TRUE(login->showErrorMessage());
        test::saveScreenshot(*window, "ftp-login");
        login->cancelClicked();
      },
      "FTPLogin");
  const ShareOutcome outcome = harness.share(ftp, png("a"), p);
  EXPECT_EQ(shownUser, FtpPeers::kUser);
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::LoginCancelled);
}

// Once the program's ending has begun nobody answers a window: a share that would ask for the
// login or whether to trust a server's new key shows neither and ends as with their Cancel, the
// password never sent to the untrusted server. In a child of its own: the ending lasts.
TEST_F(FTPShareHandlerTest, OnceTheProgramIsEndingNoLoginOrKeyQuestionShows) {
  if (test::endingTestRanInChild()) return;
  const test::EndingBegun windows;
  harness.onShareThread = true;
  FTPShareHandler ftp;  // with the program's own windows

  auto noPassword = profile(Type::FTP, "shots");
  // No password is kept, so the share needs a login.
  noPassword->setStorePasswordInKeychain(false);
  ShareOutcome outcome = harness.share(ftp, png("login"), noPassword);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::LoginCancelled);

  // A fresh home has no trusted keys, so this share would ask whether to trust the peer's key.
  auto newKey = profile(Type::SFTP, "shots");
  storePassword(*newKey, FtpPeers::kPassword);
  outcome = harness.share(ftp, png("key"), newKey);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.shareError.reason, "hostKeyNotTrusted");

  // No window was shown, nothing was uploaded, and the SFTP peer never accepted the password.
  EXPECT_EQ(windows.closed(), QStringList());
  EXPECT_TRUE(peers.files().isEmpty());
  EXPECT_FALSE(peers.events().join(' ').contains("sftp-password-ok"));
}

// A desktop without a keyring keeps no password: the share asks for it rather than failing with a
// keyring error it could never get past.
TEST(FTPShareHandlerKeyringTest, WithoutAKeyringTheShareAsksForThePassword) {
  // The parent runs this test again as a child whose session bus address points at a socket that
  // does not exist, so no keyring can be reached, and expects exit 0.
  if (!test::isChildRun()) {
    QProcessEnvironment broken;
    broken.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vesk-test-bus");
    EXPECT_EQ(test::runCurrentTestInChild({}, broken), 0);
    return;
  }
  test::TempHome home;
  test::ShareHandlerHarness harness;
  auto p = std::make_shared<FTPProfile>();
  p->setHost("127.0.0.1");
  p->setPort("21");
  p->setUserName("ann");
  p->setStorePasswordInKeychain(true);
  int asked = 0;
  // Only a login callback is given; it counts each prompt and cancels.
  FTPShareHandler ftp([&](const FTPLoginInformation &) -> std::optional<FTPLoginInformation> {
    ++asked;
    return std::nullopt;
  });
  const ShareOutcome outcome =
      harness.share(ftp, test::ShareHandlerHarness::capture("a", harness.sourcePng()), p);
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::LoginCancelled);
  // Exactly one prompt, ending in a cancelled login rather than a keyring error.
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace vesk
