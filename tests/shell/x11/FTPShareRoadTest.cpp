// The FTP destination in the built program, driven as a user would: a button set up beforehand for
// a loopback FTP server (its password in the keyring), a capture titled in the editor and shared
// with that button; then the server's file, the clipboard's embed code and the history item.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>

#include "history/BinFileHelper.h"
#include "platform/PropertyList.h"
#include "support/FolderContents.h"
#include "support/Wait.h"
#include "support/destinations/FtpPeers.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::FtpPeers;
using vesk::test::waitFor;

const QString kTemplate =
    R"(<img src="http://ex.test/shots/[filename]" width="[width]" height="[height]">)";

class FTPShareRoad : public vesk::test::VeskDriver {
 protected:
  // A first start installs the share buttons; the Save button and its profile are then rewritten
  // as an FTP button, as a set-up written beforehand would hold them.
  void setUpFtpButton(bool sftp = false, const QString &keyringPassword = FtpPeers::kPassword,
                      const QString &folder = "shots") {
    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    stopVesk();
    int changed = 0;
    for (const QFileInfo &file : QDir(profilesDir()).entryInfoList({"*.plist"}, QDir::Files)) {
      auto profile = vesk::PropertyList::readFile(file.filePath());
      if (!profile || profile->toMap().value("serializationKey") != "fpProfile") continue;
      QVariantMap settings = profile->toMap();
      settings.remove("filePath");
      settings.remove("promptForSaveLocation");
      settings.insert("serializationKey", "ckProfile");
      settings.insert("ftpType", sftp ? "Secure FTP" : "FTP");
      settings.insert("host", "127.0.0.1");
      settings.insert("port", QString::number(port(sftp)));
      settings.insert("path", folder);
      settings.insert("userName", FtpPeers::kUser);
      settings.insert("storePasswordInKeychain", true);
      settings.insert("isEmbed", true);
      settings.insert("imageEmbedCode", kTemplate);
      ASSERT_TRUE(vesk::PropertyList::writeFile(file.filePath(), settings, vesk::PlistFormat::Xml));
      ++changed;
    }
    ASSERT_EQ(changed, 1);
    const QString buttons = QDir(profilesDir()).filePath("ButtonConfig.plist");
    QFile file(buttons);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray archive = file.readAll();
    file.close();
    ASSERT_EQ(archive.count("<string>Save</string>"), 1);
    ASSERT_EQ(archive.count("<string>bSave</string>"), 1);
    archive.replace("<string>Save</string>", "<string>Upload by FTP</string>");
    archive.replace("<string>bSave</string>", "<string>bFTP</string>");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(archive);
    file.close();

    // The password under the keyring name the program looks for.
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start("secret-tool", {"store", "--label=ftp", "service", "Vesk", "account",
                               QStringLiteral("FTP:127.0.0.1%3A%1:ann%3Avesk").arg(port(sftp))});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write(keyringPassword.toUtf8());
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(20000));
    ASSERT_EQ(tool.exitCode(), 0);
  }

  quint16 port(bool sftp) const { return sftp ? peers.sftpPort() : peers.ftpPort(); }

  // Hot key, a selection, "Capture an Image", the title typed in the editor and the FTP button.
  void shareCapture(const QString &title) {
    openSelector();
    ASSERT_FALSE(HasFatalFailure());
    drag({300, 120}, {308, 720});
    ASSERT_EQ(atspi({"press", "Capture an Image"}), 0);
    ASSERT_EQ(atspi({"wait", "Arrow"}), 0) << "no editor";
    ASSERT_EQ(atspi({"set", "Title", title}), 0);
    ASSERT_EQ(atspi({"press", "Upload by FTP"}), 0);
  }

  int passwordsSent() {
    int count = 0;
    for (const QString &event : peers.events())
      count += event.startsWith("sftp-password") || event.startsWith("ftp-login");
    return count;
  }

  FtpPeers peers;
};

TEST_F(FTPShareRoad, AButtonSetUpBeforehandUploadsTheTitledCaptureAndCopiesTheEmbedCode) {
  ASSERT_TRUE(peers.isRunning());
  ASSERT_TRUE(QDir().mkpath(peers.file("shots")));
  setUpFtpButton();
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  stripedWindow({100, 100, 900, 760}, {0x3050d0, 0x30a040, 0xe0c020, 0x808080});
  shareCapture("Q3 report: v2?");
  ASSERT_FALSE(HasFatalFailure());

  ASSERT_EQ(atspi({"wait", "Uploaded to FTP Server"}), 0) << log().constData();
  EXPECT_FALSE(windowShowing("FTP Login"));
  EXPECT_EQ(peers.files(), QStringList{"shots/Q3_report__v2_.png"});
  const QImage uploaded(peers.file("shots/Q3_report__v2_.png"));
  EXPECT_EQ(uploaded.size(), QSize(8, 600));
  const QString code =
      R"(<img src="http://ex.test/shots/Q3_report__v2_.png" width=" 8" height="600">)";
  EXPECT_TRUE(waitFor([&] { return QGuiApplication::clipboard()->text() == code; }, 15000))
      << QGuiApplication::clipboard()->text().toStdString();

  // The history item knows where the upload went.
  const QString item = historyDir() + "/00000001/00000001.info2";
  ASSERT_TRUE(waitFor([&] { return QFile::exists(item); }));
  const auto info = vesk::BinFileHelper::infoDictionaryFromInfoFilePath(item);
  ASSERT_TRUE(info.has_value()) << info.error().text.toStdString();
  EXPECT_EQ(info->value("profileInfo").toMap(),
            (QVariantMap{{"uploadedPath", "shots/Q3_report__v2_.png"},
                         {"fileName", "Q3_report__v2_.png"}}));
  EXPECT_EQ(info->value("sharedURL").toString(), code);

  for (const QString &event : peers.events())
    EXPECT_FALSE(event.startsWith("ftp-login-failed")) << event.toStdString();
  // Neither the log, the preferences, the profiles nor the history hold the password.
  EXPECT_TRUE(vesk::test::noFileHoldsASecret(home.path(), {FtpPeers::kPassword.toUtf8()}));
}

// The keyring's password is refused: the login window asks; Cancel ends the share, the right
// password with the box ticked is stored and the next share asks nothing.
TEST_F(FTPShareRoad, ARefusedPasswordBringsUpTheLoginWindowAndTheRightOneIsKept) {
  ASSERT_TRUE(peers.isRunning());
  setUpFtpButton(false, "outdated", "");
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  stripedWindow({100, 100, 900, 760}, {0x3050d0, 0x30a040, 0xe0c020, 0x808080});

  shareCapture("first");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"wait", "Log In"}), 0) << log().constData();
  keepScreenshot(windowFrame("FTP Login"), "FTPShareRoad-Login.png");
  ASSERT_EQ(atspi({"press", "Cancel"}), 0);
  ASSERT_EQ(atspi({"wait", "Login Cancelled"}), 0) << log().constData();
  EXPECT_EQ(peers.files(), QStringList());
  ASSERT_EQ(atspi({"press", "OK"}), 0);
  ASSERT_EQ(atspi({"gone", "Login Cancelled"}), 0);

  shareCapture("second");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"wait", "Log In"}), 0);
  ASSERT_EQ(atspi({"set", "Password", FtpPeers::kPassword}), 0);
  ASSERT_EQ(atspi({"press", "Log In"}), 0);
  ASSERT_EQ(atspi({"wait", "Uploaded to FTP Server"}), 0) << log().constData();
  EXPECT_EQ(peers.files(), QStringList{"second.png"});

  shareCapture("third");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return peers.files().contains("third.png"); }, 30000));
  EXPECT_FALSE(windowShowing("FTP Login"));
  EXPECT_TRUE(vesk::test::noFileHoldsASecret(home.path(), {FtpPeers::kPassword.toUtf8()}));
}

// The first SFTP share shows the server's key before any password is sent; once trusted, later
// shares do not ask.
TEST_F(FTPShareRoad, TheFirstSftpShareAsksToTrustTheServersKey) {
  ASSERT_TRUE(peers.isRunning());
  ASSERT_TRUE(QDir().mkpath(peers.file("up")));
  setUpFtpButton(true, FtpPeers::kPassword, "/up");
  ASSERT_FALSE(HasFatalFailure());
  startVesk();
  stripedWindow({100, 100, 900, 760}, {0x3050d0, 0x30a040, 0xe0c020, 0x808080});

  shareCapture("one");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"wait", "Trust"}), 0) << log().constData();
  EXPECT_EQ(passwordsSent(), 0) << "no password before the key is trusted";
  keepScreenshot(windowFrame("Unknown SFTP Server"), "FTPShareRoad-HostKey.png");
  ASSERT_EQ(atspi({"press", "Trust"}), 0);
  ASSERT_TRUE(waitFor([&] { return peers.files().contains("up/one.png"); }, 30000))
      << log().constData();
  const QString knownHosts = home.filePath("data/Holvane/Vesk/known_hosts");
  ASSERT_TRUE(QFile::exists(knownHosts));
  EXPECT_EQ(QFileInfo(knownHosts).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

  shareCapture("two");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return peers.files().contains("up/two.png"); }, 30000));
  EXPECT_FALSE(windowShowing("Unknown SFTP Server"));
}

}  // namespace
