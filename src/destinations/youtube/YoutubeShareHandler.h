#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "destinations/youtube/GDataServiceGoogleYouTube.h"
#include "destinations/youtube/YoutubeProfile.h"
#include "sharing/PasswordKeeper.h"
#include "sharing/ShareHandlerBase.h"

namespace vesk {

// Uploads MPEG-4 captures to a YouTube account and deletes them again. share() and
// deleteWithProfile() run on the sharing core's threads; each looks up the stored password there,
// then starts the conversation with the service on the GUI thread and returns; everything after
// (the login window, the service's callbacks, progress and the outcome) happens on the GUI thread.
//
// The service client is made on the first share or delete and kept after a success, so later
// shares reuse its sign-in; any failure, cancel or refused password drops it, and the next attempt
// asks for the password again when it is not in the keyring.
class YoutubeShareHandler : public ShareHandlerBase {
 public:
  // The capture's destination information: the video entry's self link.
  static inline const QString kUniqueIdentifier = QStringLiteral("uniqueIdentifier");

  YoutubeShareHandler();
  ~YoutubeShareHandler() override;

  // Also stops the operation the share is waiting for (sign-in, probe, entry fetch or upload), so
  // the share ends cancelled at once whatever step it is in.
  void cancelShare() override;
  // Seconds to wait for a connection and for a stalled exchange to move again (default 30, 60).
  void setTimeouts(int connectSeconds, int stallSeconds);

 protected:
  void share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  void deleteWithProfile(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;

 private:
  // What an operation's ticket carries: the capture, its profile and the password signed in with.
  struct Conversation {
    CaptureInfo::Ptr capture;
    std::shared_ptr<YoutubeProfile> profile;
    QString password;
  };
  using Ticket = GDataServiceTicket;

  static PasswordKeeper::Lookup storedPassword(const YoutubeProfile &profile);
  // The kept service, or a new one signed in with the password from the keyring or the login
  // window; nullptr when the user gave no password.
  GDataServiceGoogleYouTube::Ptr getYouTubeServiceForProfile(YoutubeProfile &profile,
                                                             const std::optional<QString> &stored);
  std::optional<QString> getPasswordforProfile(YoutubeProfile &profile,
                                               const std::optional<QString> &stored);
  void releaseService();

  // The upload conversation (GUI thread).
  void startAuthenticationAndUpload(Conversation conversation,
                                    const std::optional<QString> &stored);
  void authenticateFinished(Ticket &ticket);
  void authenticateFailed(Ticket &ticket, const GDataError &error);
  void shareToYoutube(const Conversation &conversation);
  void uploadFinished(Ticket &ticket, const YoutubeAtom::Entry &entry);
  void uploadFailed(Ticket &ticket, const GDataError &error);
  void uploadProgress(Ticket &ticket, qint64 delivered, qint64 total);
  // Ends the share as cancelled: "Login Cancelled" when the login was, else "Upload Cancelled".
  void cancelShareConversation(bool loginCanceled);
  void failShare(const ShareError &error);
  // True (and the share ended cancelled) when the user asked to stop.
  bool endIfCancelled();

  // The delete conversation (GUI thread).
  void startAuthenticationAndDelete(Conversation conversation,
                                    const std::optional<QString> &stored);
  void deleteAuthenticationFinished(Ticket &ticket, const YoutubeAtom::Entry &entry);
  void deleteFinished(Ticket &ticket);
  void deleteTicketFailed(Ticket &ticket, const GDataError &error);

  GDataServiceGoogleYouTube::Ptr mService;
  std::optional<Conversation> mCurrentShare;  // the share under way, until its outcome
  GDataServiceTicket::Ptr mCurrentTicket;     // the operation that share waits for
  bool mIsCancelling = false;
  int mConnectTimeoutSeconds = 30;
  int mStallTimeoutSeconds = 60;
  // Work posted to the GUI thread checks it, so none runs after the handler is gone.
  std::shared_ptr<int> mLifetime = std::make_shared<int>(0);
};

}  // namespace vesk
