#pragma once

#include <QString>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "destinations/ftp/CurlConnection.h"
#include "destinations/ftp/KnownHosts.h"
#include "sharing/ShareHandlerBase.h"

namespace vesk {

class FTPProfile;

// What the login window asks and answers.
struct FTPLoginInformation {
  QString userName;
  QString password;
  bool shouldStorePasswordInKeychain = false;
  // The server refused the last password tried: the window says so.
  bool refused = false;
};

// "FTP": uploads the capture to the profile's FTP or SFTP folder under a free name made from its
// title, remembers the name so that a re-share of the same capture uploads nothing, and deletes it
// again. Logs in with the keyring's password, else asks in the login window (again for as long as
// the server refuses); an SFTP server's key must be one the user trusted. Runs on the share thread
// and the delete worker; the windows run on the GUI thread while the worker waits.
class FTPShareHandler : public ShareHandlerBase, private CurlConnectionDelegate {
 public:
  // Keys of the capture's profileSpecificInfo.
  static inline const QString kUploadedPath = QStringLiteral("uploadedPath");
  static inline const QString kFileName = QStringLiteral("fileName");
  // Tries of "<name>-<n>" before a share gives up on a free name.
  static constexpr unsigned kMaxNameSuffix = 999;

  // Runs on the GUI thread; nothing when the user cancelled.
  using LoginPrompt =
      std::function<std::optional<FTPLoginInformation>(const FTPLoginInformation &prefill)>;

  // Without prompts the handler shows the login window and the host-key dialog.
  explicit FTPShareHandler(LoginPrompt loginPrompt = {}, KnownHosts::Prompt hostKeyPrompt = {});
  ~FTPShareHandler() override;

  // Every \ / : * ? " < > |, blank and control character becomes "_".
  QString validateAndCorrectFilename(const QString &title) const override;

  // The setup pane's test: nothing when the settings work, otherwise what to fix. Blocks; run it on
  // a worker.
  static std::optional<QString> testConnection(const CurlConnectionSettings &settings);
  // The connection settings of a profile with a password; the prompt is asked about new SFTP keys
  // (hostKeyQuestion()).
  static CurlConnectionSettings connectionSettings(const FTPProfile &profile,
                                                   const QString &password,
                                                   KnownHosts::Prompt hostKeyPrompt);
  // `prompt`, a window, as the connecting thread asks it: on the GUI thread while the thread waits,
  // unless `stop` is requested or the program's ending has begun before it shows. Then the answer
  // is the question's Cancel: the key is not trusted.
  static KnownHosts::Prompt hostKeyQuestion(KnownHosts::Prompt prompt, std::stop_token stop = {});

 protected:
  void share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  void deleteWithProfile(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  // Removes the capture's file and its partial upload (a kill, a failed clean-up).
  std::expected<void, ShareError> removeRemoteCopy(const QVariantMap &identity,
                                                   const Profile::Ptr &profile,
                                                   std::stop_token stop) override;

 private:
  enum class Purpose { Share, Delete };
  // Opens a connection with the keyring's password or the user's, asking while the server refuses.
  std::expected<std::unique_ptr<CurlConnection>, ShareError> newConnectionForProfile(
      FTPProfile &profile, Purpose purpose);
  std::optional<FTPLoginInformation> promptUserToLogIntoProfile(const FTPProfile &profile,
                                                                bool refused);
  // A free name in the folder for `name`: it, else "<base>-<n>.<extension>".
  std::expected<QString, CurlConnectionResult> uniqueName(CurlConnection &connection,
                                                          const QString &name);
  static QString generateEmbedCode(const CaptureInfo &capture, const QString &fileName,
                                   const FTPProfile &profile);
  void connectionDidUploadByteCount(CurlConnection &connection, std::uint64_t bytesSent,
                                    std::uint64_t totalBytes) override;

  LoginPrompt mLoginPrompt;
  KnownHosts::Prompt mHostKeyPrompt;
  // The last login's answers, which fill the next login window; the share thread and delete
  // worker take turns (the base runs one operation at a time).
  std::optional<FTPLoginInformation> mLoginInformation;
  // The upload under way, for its progress reports (share thread only).
  CaptureInfo::Ptr mPendingCapture;
  Profile::Ptr mPendingProfile;
  int mLastReportedPercent = -1;
};

}  // namespace vesk
