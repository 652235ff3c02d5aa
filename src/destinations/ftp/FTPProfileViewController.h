#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <thread>

#include "sharing/ProfileViewControllerBase.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace vesk {

// The FTP destination's setup pane ("FTPProfileView") in the button editor: server, port, FTP or
// SFTP, folder, user name, password (kept in the keyring), the embed-code templates and a button
// that tests the settings on a worker while the pane waits. GUI thread only.
class FTPProfileViewController : public QObject, public ProfileViewControllerBase {
  Q_OBJECT
 public:
  // The clipboard tags: what a share leaves on the clipboard.
  static constexpr int kNoEmbedCodeTag = 70;
  static constexpr int kEmbedCodeTag = 71;
  static constexpr int kFTPTypeTag = 1;
  static constexpr int kSFTPTypeTag = 2;

  FTPProfileViewController();
  ~FTPProfileViewController() override;

  const ProfileClass &profileClass() const override;
  QWidget *view() override;
  void updateViewWithProfile(const Profile::Ptr &profile, const ButtonModel &button) override;
  // The base's checks, then what the server settings lack, in the order the fields are shown.
  std::expected<void, QStringList> verify() override;
  // A new FTP profile from the fields; a password with the keyring box ticked goes to the keyring.
  Profile::Ptr resultProfile() override;

  int ftpTypeTag() const { return mFtpTypeTag; }
  // FTP puts "21" in the port field, SFTP "22".
  void setFtpTypeTag(int tag);
  int clipboardResultTag() const { return mClipboardResultTag; }
  // The embed-code fields are shown only for kEmbedCodeTag.
  void setClipboardResultTag(int tag);

  // Starts the connection test on a worker: the pane is disabled until the result line shows
  // "Settings look good." or what to fix.
  void testConnectionClicked();
  bool testInProgress() const { return mTestThread.has_value() && !mTestDone; }
  QString testResultMessage() const;

 Q_SIGNALS:
  // The test's result line changed (the test ended).
  void testFinished(const QString &message);

 private:
  void buildView();
  void finishTest(const QString &message);
  // What the server settings lack, in the order the fields are shown.
  QStringList settingsProblems() const;

  QPointer<QWidget> mView;
  QLineEdit *mServer = nullptr;
  QLineEdit *mPort = nullptr;
  QRadioButton *mFTP = nullptr;
  QRadioButton *mSFTP = nullptr;
  QLineEdit *mDirectory = nullptr;
  QLineEdit *mUserName = nullptr;
  QLineEdit *mPassword = nullptr;
  QCheckBox *mStorePassword = nullptr;
  QRadioButton *mNoEmbedCode = nullptr;
  QRadioButton *mEmbedCode = nullptr;
  QWidget *mEmbedDetails = nullptr;
  QPlainTextEdit *mImageEmbedCode = nullptr;
  QPlainTextEdit *mVideoEmbedCode = nullptr;
  QPushButton *mTestButton = nullptr;
  QLabel *mTestResult = nullptr;
  int mFtpTypeTag = kFTPTypeTag;
  int mClipboardResultTag = kNoEmbedCodeTag;
  bool mTestDone = true;
  // Shared with the worker, which tells the pane only while it is alive.
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
  std::optional<std::jthread> mTestThread;
};

}  // namespace vesk
