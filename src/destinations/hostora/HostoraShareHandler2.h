#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "destinations/hostora/HostoraProfile.h"
#include "sharing/ProgressObserver.h"
#include "sharing/ShareError.h"
#include "sharing/ShareHandlerBase.h"

namespace vesk {

class HostoraLoginHandler;
class HostoraOMatic;
class HostoraProxy;

// Shares captures to the hosting service Hostora and deletes them there. One instance per profile
// GUID (the share manager keeps it); share() runs on the share thread, deleteWithProfile() on the
// delete worker, getFolderListForProfile() on its caller's thread; one of them at a time.
//
// Every operation signs in first: the profile's auth code when the service still accepts it, else
// the account's password from the keyring, else the account window, which the sign-in flow runs
// on the GUI thread while this thread waits.
class HostoraShareHandler2 : public ShareHandlerBase, public ProgressObserver {
 public:
  // Key of the capture's destination information: the media set the capture became.
  static inline const QString kMediaSetId = QStringLiteral("mediaSetId");
  // Key of the capture's destination information: the account (user name) that owns the media set,
  // so that a later share with another account never hands out this account's link.
  static inline const QString kMediaSetOwner = QStringLiteral("userName");
  // The folder title the service calls "Default".
  static inline const QString kMyLibrary = QStringLiteral("My Library");
  static inline const QString kVeskFolder = QStringLiteral("Vesk");

  // Asks the user to sign in, starting from the e-mail and keychain choice; the login result
  // ("authCode", "emailAddress", "userName", "storePasswordInKeychain"), or nothing when the user
  // gave up. Called on the share thread or the delete worker.
  using SignInPrompt =
      std::function<std::optional<QVariantMap>(const QString &email, bool useKeychain)>;

  HostoraShareHandler2();
  ~HostoraShareHandler2() override;

  // Replaces the account window as the way the user signs in (tests script it).
  void setSignInPrompt(SignInPrompt prompt);

  // Upload progress, on the share thread: forwarded as the share's progress; false once the share
  // was cancelled.
  bool updateProgress(float percent, qint64 bytesSent, qint64 totalSize,
                      const QVariant &progressId) override;

  // The account's folders for the setup pane (dictionaries with "title", "accessLevel", ...),
  // signing in as needed and keeping the auth code in the profile; nothing when not signed in.
  // No network is a ShareError::Kind::NoNetwork failure, a service that cannot be reached a
  // ConnectionFailed one; both in the sharing core's no-Internet words.
  std::expected<std::optional<QVariantList>, ShareError> getFolderListForProfile(
      const std::shared_ptr<HostoraProfile> &profile);
  // Keeps the profile and signs in; true when signed in, false when the user gave up.
  std::expected<bool, ShareError> storeProfileAndLogin(
      const std::shared_ptr<HostoraProfile> &profile);

  // Replaces the handler's proxy by a new one and returns it.
  HostoraProxy &hostoraServer();

  // Every character the service does not take in a title becomes "_".
  QString validateAndCorrectFilename(const QString &title) const override;

 protected:
  void share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  void deleteWithProfile(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  std::expected<void, ShareError> removeRemoteCopy(const QVariantMap &identity,
                                                   const Profile::Ptr &profile,
                                                   std::stop_token stop) override;

 private:
  struct UploadResult {
    QString url;
    QString mediaSetId;
  };

  // Each step's failure is the ShareError the share shows.
  std::expected<void, ShareError> shareSignedIn(const CaptureInfo::Ptr &capture,
                                                const Profile::Ptr &profile);
  // Done when deleted or gone already; an expired account and a proxy that wants a login fail
  // with the delete's own messages, anything else with the general delete failure.
  std::expected<void, ShareError> deleteSignedIn(const CaptureInfo::Ptr &capture);
  // True when signed in, false when the user gave up or the share was cancelled. Only the
  // service's refusal of the stored code and password asks the user; a sign-in call that got no
  // answer of the service's own, or an error other than a refusal, fails the sign-in.
  std::expected<bool, ShareError> login();
  // The account's user name, asked of the service when the profile has none; the folder look-up
  // needs it, so a sign-in without one fails.
  std::expected<void, ShareError> ensureUserName();
  // ensureUserName() at the end of a sign-in: true once the name is known.
  std::expected<bool, ShareError> signedInWithUserName();
  std::optional<QVariantMap> promptForSignIn(const QString &email, bool useKeychain);
  // The folder's id, or nothing when the account has no such folder; a failed look-up fails.
  std::expected<std::optional<QString>, ShareError> lookupMediaGroupId();
  std::expected<QString, ShareError> createMediaGroup(const CaptureInfo::Ptr &capture,
                                                      const Profile::Ptr &profile);
  // Nothing when the service gave no link to the new media set; a set without a link is deleted
  // before the share fails.
  std::expected<std::optional<UploadResult>, ShareError> uploadCapture(
      const CaptureInfo::Ptr &capture, const Profile::Ptr &profile, const QString &mediaGroupId);
  QString resultText(const UploadResult &upload, const QString &mediaGroupId);
  void storePlayerData(const CaptureInfo &capture, const QString &mediaSetId);
  void storeCommentSettings(const QString &mediaSetId);
  HostoraOMatic &facade();

  std::unique_ptr<HostoraOMatic> mFacade;
  std::unique_ptr<HostoraProxy> mHostoraServer;
  std::shared_ptr<HostoraProfile> mHostoraProfile;
  int timeoutGetInfoSeconds = 60;
  int timeoutUploadSeconds = 60;
  int timeoutDeleteSeconds = 60;

  std::mutex mPromptMutex;  // guards the one below
  SignInPrompt mSignInPrompt;
};

}  // namespace vesk
