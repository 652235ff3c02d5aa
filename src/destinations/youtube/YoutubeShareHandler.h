#pragma once

#include <QString>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "destinations/youtube/GDataServiceGoogleYouTube.h"
#include "destinations/youtube/YoutubeProfile.h"
#include "sharing/PasswordKeeper.h"
#include "sharing/ShareHandlerBase.h"

namespace vesk {

// Uploads MPEG-4 captures to a YouTube account and deletes them again, like every other handler:
// share() runs the whole conversation with the service on the share thread and deleteWithProfile()
// on the delete worker, each blocking until the service answered; only the login window runs on the
// GUI thread, while the worker waits for it.
//
// The service client is made on the first share or delete and kept after a success, so later
// shares reuse its sign-in; any failure, cancel or refused password drops it, and the next attempt
// asks for the password again when it is not in the keyring. The base runs one operation at a
// time, so the client is used by one thread at a time.
class YoutubeShareHandler : public ShareHandlerBase {
 public:
  // The capture's destination information: the video entry's self link.
  static inline const QString kUniqueIdentifier = QStringLiteral("uniqueIdentifier");

  YoutubeShareHandler();
  ~YoutubeShareHandler() override;

  // Seconds to wait for a connection and for a stalled exchange to move again (default 30, 60).
  void setTimeouts(int connectSeconds, int stallSeconds);

 protected:
  void share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  void deleteWithProfile(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  // The account's uploads of the share's title published since it began (kClockSlackSeconds
  // earlier).
  std::expected<std::vector<QVariantMap>, ShareError> findRemoteCopies(
      const ShareJournal::Entry &entry, const Profile::Ptr &profile, std::stop_token stop) override;
  std::expected<void, ShareError> removeRemoteCopy(const QVariantMap &identity,
                                                   const Profile::Ptr &profile,
                                                   std::stop_token stop) override;

 private:
  // How a conversation ended short of its goal.
  struct Stop {
    enum class Why {
      NoPassword,       // the login window was cancelled (or gave no password)
      PasswordRefused,  // the service said BadAuthentication: ask again in the window
      Failed,           // `error` says why
    };
    Why why = Why::Failed;
    GDataError error;
  };

  static PasswordKeeper::Lookup storedPassword(const YoutubeProfile &profile);
  // The kept service, or a new one signed in with the password from the keyring or the login
  // window; nullptr when the user gave no password.
  GDataServiceGoogleYouTube *getYouTubeServiceForProfile(YoutubeProfile &profile,
                                                         const std::optional<QString> &stored);
  std::optional<QString> getPasswordforProfile(YoutubeProfile &profile,
                                               const std::optional<QString> &stored);
  void storePasswordIfKept(const YoutubeProfile &profile, const QString &password);

  // One pass of the upload conversation: the sign-in probe (or the earlier share's entry) and the
  // upload; the video's entry.
  std::expected<YoutubeAtom::Entry, Stop> uploadConversation(
      const CaptureInfo::Ptr &capture, const std::shared_ptr<YoutubeProfile> &profile,
      const std::optional<QString> &stored, const std::stop_token &stop);
  // One pass of the delete conversation: the entry fetch and its delete.
  std::expected<void, Stop> deleteConversation(const CaptureInfo &capture, YoutubeProfile &profile,
                                               const std::optional<QString> &stored,
                                               const std::stop_token &stop);
  void finishUpload(const CaptureInfo::Ptr &capture, const std::shared_ptr<YoutubeProfile> &profile,
                    const YoutubeAtom::Entry &entry);
  // The uploads of the entry's title since it began, newest first: the running share's service,
  // else one signed in with the keyring's password, without the user.
  std::expected<std::vector<YoutubeAtom::Entry>, GDataError> uploadsOf(
      const ShareJournal::Entry &entry, const Profile::Ptr &profile, const std::stop_token &stop);
  GDataServiceGoogleYouTube *settlingService(const Profile::Ptr &profile);

  std::unique_ptr<GDataServiceGoogleYouTube> mService;
  int mConnectTimeoutSeconds = 30;
  int mStallTimeoutSeconds = 60;
};

}  // namespace vesk
