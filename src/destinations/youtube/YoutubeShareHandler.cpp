#include "destinations/youtube/YoutubeShareHandler.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "core/Localization.h"
#include "destinations/youtube/YoutubeShareMessages.h"
#include "log/HVLog.h"
#include "platform/MainThread.h"
#include "platform/UserDefaults.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharingsetup/LoginWindowController.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {

namespace {

bool isBadAuthentication(const GDataError &error) {
  return error.errorName == QLatin1String("BadAuthentication");
}

QString uniqueIdentifierOf(const CaptureInfo &capture) {
  return capture.profileSpecificInfo().value(YoutubeShareHandler::kUniqueIdentifier).toString();
}

}  // namespace

YoutubeShareHandler::YoutubeShareHandler() = default;

YoutubeShareHandler::~YoutubeShareHandler() {
  // Tickets call back into this handler on the GUI thread: stop them there before it goes.
  const auto stopTickets = [this] {
    mLifetime.reset();
    if (mCurrentTicket) mCurrentTicket->cancelTicket();
    if (mService) mService->cancelAllTickets();
    mCurrentTicket.reset();
    mService.reset();
  };
  if (QCoreApplication::instance() != nullptr) {
    MainThread::run(stopTickets, MainThread::Wait::Yes);
  } else {
    stopTickets();  // no GUI thread left to call back on
  }
}

void YoutubeShareHandler::setTimeouts(int connectSeconds, int stallSeconds) {
  mConnectTimeoutSeconds = connectSeconds;
  mStallTimeoutSeconds = stallSeconds;
}

void YoutubeShareHandler::cancelShare() {
  ShareHandlerBase::cancelShare();
  MainThread::run([this, alive = std::weak_ptr<int>(mLifetime)] {
    if (alive.expired() || mIsCancelling || !mCurrentShare || !mCurrentTicket) return;
    // Otherwise the share is in the login window or between steps, where the flag is checked.
    mIsCancelling = true;
    mCurrentTicket->cancelTicket();
    cancelShareConversation(false);
  });
}

PasswordKeeper::Lookup YoutubeShareHandler::storedPassword(const YoutubeProfile &profile) {
  if (!profile.storePasswordInKeychain() || profile.userName().isEmpty()) {
    return std::optional<QString>();
  }
  return passwordForHost(QString(), profile.userName(), YoutubeProfile::kShareType);
}

void YoutubeShareHandler::share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  auto youtube = std::dynamic_pointer_cast<YoutubeProfile>(profile);
  if (!youtube) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  const PasswordKeeper::Lookup stored = storedPassword(*youtube);
  if (!stored) {
    shareFailed(capture, profile, ShareFailureMessageFactory::keychainFailureMessage());
    return;
  }
  outcomeWillFollow();
  MainThread::run(
      [&] {
        mIsCancelling = false;
        startAuthenticationAndUpload({capture, youtube, {}}, *stored);
      },
      MainThread::Wait::Yes);
}

void YoutubeShareHandler::deleteWithProfile(const CaptureInfo::Ptr &capture,
                                            const Profile::Ptr &profile) {
  auto youtube = std::dynamic_pointer_cast<YoutubeProfile>(profile);
  if (!youtube) {
    deleteFailed(capture, profile, DeleteFailureMessageFactory::unknownErrorMessage());
    return;
  }
  const PasswordKeeper::Lookup stored = storedPassword(*youtube);
  if (!stored) {
    deleteFailed(capture, profile, DeleteFailureMessageFactory::unknownErrorMessage());
    return;
  }
  outcomeWillFollow();
  MainThread::run(
      [&] {
        startAuthenticationAndDelete({capture, youtube, {}}, *stored);
      },
      MainThread::Wait::Yes);
}

std::optional<QString> YoutubeShareHandler::getPasswordforProfile(
    YoutubeProfile &profile, const std::optional<QString> &stored) {
  if (profile.storePasswordInKeychain() && stored && !stored->isEmpty()) return stored;
  auto login = LoginWindowController::initWithLayout(*profile.profileClass().loginWindow);
  if (!login) return std::nullopt;
  if (!profile.userName().isEmpty()) login->setEmailAddressValue(profile.userName());
  login->setUseKeychain(profile.storePasswordInKeychain());
  login->window()->raise();
  login->window()->activateWindow();
  if (login->runModal() != LoginWindowController::OK) return std::nullopt;
  profile.setUserName(login->emailAddress().trimmed());
  profile.setStorePasswordInKeychain(login->useKeychain());
  return login->password();
}

GDataServiceGoogleYouTube::Ptr YoutubeShareHandler::getYouTubeServiceForProfile(
    YoutubeProfile &profile, const std::optional<QString> &stored) {
  if (mService) return mService;
  const std::optional<QString> password = getPasswordforProfile(profile, stored);
  // Read after the password step: the login window may have changed the name.
  const QString user = profile.userName();
  if (!password || password->isEmpty() || user.isEmpty()) return nullptr;
  const YoutubeServiceSettings settings =
      YoutubeServiceSettings::fromUserDefaults(UserDefaults::standard());
  auto service = GDataServiceGoogleYouTube::create(settings);
  service->setUserAgent(settings.clientID);
  service->setYouTubeDeveloperKey(settings.developerKey);
  service->setUserCredentialsWithUsername(user, *password);
  service->setTimeouts(mConnectTimeoutSeconds, mStallTimeoutSeconds);
  service->setServiceUploadProgressSelector([this](Ticket &ticket, qint64 delivered, qint64 total) {
    uploadProgress(ticket, delivered, total);
  });
  mService = service;
  return mService;
}

void YoutubeShareHandler::releaseService() {
  if (mService) mService->cancelAllTickets();
  mService.reset();
}

// --- Upload ---

void YoutubeShareHandler::startAuthenticationAndUpload(Conversation conversation,
                                                       const std::optional<QString> &stored) {
  mCurrentShare = conversation;
  mCurrentTicket.reset();
  if (endIfCancelled()) return;
  const auto service = getYouTubeServiceForProfile(*conversation.profile, stored);
  if (!service) {
    cancelShareConversation(true);
    return;
  }
  // The user may have cancelled the share while the login window was open.
  if (endIfCancelled()) return;
  conversation.password = service->password();
  mCurrentShare = conversation;
  const QString entryURL = uniqueIdentifierOf(*conversation.capture);
  if (conversation.capture->isAlreadyShared() && !entryURL.isEmpty()) {
    // Shared before: hand out the existing video again.
    mCurrentTicket = service->fetchYouTubeEntryWithURL(
        entryURL,
        [this](Ticket &ticket, const YoutubeAtom::Entry &entry) { uploadFinished(ticket, entry); },
        [this](Ticket &ticket, const GDataError &error) { uploadFailed(ticket, error); });
  } else {
    // The sign-in probe.
    mCurrentTicket = service->fetchYouTubeFeedWithURL(
        service->youTubeURLForUserID(conversation.profile->userName(),
                                     GDataServiceGoogleYouTube::kUserFeedIDUploads),
        [this](Ticket &ticket) { authenticateFinished(ticket); },
        [this](Ticket &ticket, const GDataError &error) { authenticateFailed(ticket, error); });
  }
  mCurrentTicket->setUserData(conversation);
}

void YoutubeShareHandler::authenticateFinished(Ticket &ticket) {
  const auto conversation = std::any_cast<Conversation>(ticket.userData());
  mCurrentTicket.reset();
  if (endIfCancelled()) return;
  const YoutubeProfile &profile = *conversation.profile;
  if (profile.storePasswordInKeychain()) {
    // The probe accepted the password: only now is it worth keeping.
    (void)savePassword(conversation.password, QString(), profile.userName(),
                       YoutubeProfile::kShareType);
  }
  shareToYoutube(conversation);
}

void YoutubeShareHandler::authenticateFailed(Ticket &ticket, const GDataError &error) {
  auto conversation = std::any_cast<Conversation>(ticket.userData());
  mCurrentTicket.reset();
  releaseService();
  HVLogWithPrefix(LogCategory::Sharing, "YouTube sign-in failed: %d %s", error.code,
                  qUtf8Printable(error.description));
  if (error.code == 403 && isBadAuthentication(error)) {
    conversation.profile->setStorePasswordInKeychain(false);
    startAuthenticationAndUpload({conversation.capture, conversation.profile, {}}, std::nullopt);
    return;
  }
  failShare(YoutubeShareMessages::convertYoutubeErrorToDictionary(error));
}

void YoutubeShareHandler::shareToYoutube(const Conversation &conversation) {
  const CaptureInfo &capture = *conversation.capture;
  const QString path = capture.filePath();
  if (!QFileInfo(path).isFile()) {
    failShare(ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  // By the file's extension (no disk look-up on the GUI thread); MPEG-4 unless it says otherwise.
  const QString mimeType =
      QFileInfo(path).suffix().compare(QLatin1String("mov"), Qt::CaseInsensitive) == 0
          ? QStringLiteral("video/quicktime")
          : QStringLiteral("video/mp4");
  const GDataServiceGoogleYouTube::UploadEntry upload{
      YoutubeAtom::uploadEntry(capture.title(), YoutubeProfile::category(),
                               YoutubeProfile::devTag(), YoutubeProfile::tags()),
      path, mimeType, QFileInfo(path).fileName()};
  const QString url = mService->youTubeUploadURLForUserID(conversation.profile->userName(),
                                                          mService->settings().clientID);
  mCurrentTicket = mService->fetchYouTubeEntryByInsertingEntry(
      upload, url,
      [this](Ticket &ticket, const YoutubeAtom::Entry &entry) { uploadFinished(ticket, entry); },
      [this](Ticket &ticket, const GDataError &error) { uploadFailed(ticket, error); });
  mCurrentTicket->setUserData(conversation);
}

void YoutubeShareHandler::uploadProgress(Ticket &ticket, qint64 delivered, qint64 total) {
  if (mIsCancelling || !mCurrentShare || &ticket != mCurrentTicket.get()) return;
  const Conversation conversation = *mCurrentShare;
  if (shareShouldCancel()) {
    mIsCancelling = true;
    ticket.cancelTicket();
    cancelShareConversation(false);
    return;
  }
  const double fraction =
      total > 0 ? static_cast<double>(delivered) / static_cast<double>(total) : 0.0;
  if (fraction < 1.0) {
    shareUpdateProgress(conversation.capture, conversation.profile,
                        static_cast<float>(fraction * 100.0), delivered, total);
  } else {
    shareUpdateProgressMessage(localizedString("Waiting for a Link from YouTube...", "Vesk"),
                               conversation.capture, conversation.profile);
  }
}

void YoutubeShareHandler::uploadFinished(Ticket &ticket, const YoutubeAtom::Entry &entry) {
  const auto conversation = std::any_cast<Conversation>(ticket.userData());
  mCurrentTicket.reset();
  // A cancel that came after the reply was on its way loses: the video exists now.
  if (mIsCancelling || !mCurrentShare) return;
  const QString videoId = YoutubeAtom::videoId(entry.identifier);
  if (videoId.isEmpty()) {
    HVLogWithPrefix(LogCategory::Sharing, "YouTube: entry without a usable video id");
    failShare(YoutubeShareMessages::convertYoutubeErrorToDictionary(
        GDataError{GDataError::kBadReply, {}, {}}));
    return;
  }
  CaptureInfo &capture = *conversation.capture;
  shareUpdateProgress(conversation.capture, conversation.profile, 100.0f, 0, 0);
  capture.setProfileSpecificInfo({{kUniqueIdentifier, entry.selfLink}});
  capture.setUrl(YoutubeShareMessages::generateClipboardContents(
      ticket.service()->settings().webBase, videoId, conversation.profile->isEmbed()));
  mCurrentShare.reset();
  shareCompletedSuccessfully(conversation.capture, conversation.profile);
}

void YoutubeShareHandler::uploadFailed(Ticket &ticket, const GDataError &error) {
  auto conversation = std::any_cast<Conversation>(ticket.userData());
  mCurrentTicket.reset();
  releaseService();
  HVLogWithPrefix(LogCategory::Sharing, "YouTube upload failed: %d %s", error.code,
                  qUtf8Printable(error.description));
  if (isBadAuthentication(error)) {
    conversation.profile->setStorePasswordInKeychain(false);
    startAuthenticationAndUpload({conversation.capture, conversation.profile, {}}, std::nullopt);
    return;
  }
  failShare(YoutubeShareMessages::convertYoutubeErrorToDictionary(error));
}

bool YoutubeShareHandler::endIfCancelled() {
  if (!shareShouldCancel()) return false;
  mIsCancelling = true;
  if (mCurrentTicket) mCurrentTicket->cancelTicket();
  cancelShareConversation(false);
  return true;
}

void YoutubeShareHandler::cancelShareConversation(bool loginCanceled) {
  failShare(loginCanceled ? ShareFailureMessageFactory::loginCanceledMessage()
                          : ShareFailureMessageFactory::uploadCanceledMessage());
}

void YoutubeShareHandler::failShare(const ShareError &error) {
  if (!mCurrentShare) return;
  const Conversation conversation = *mCurrentShare;
  mCurrentShare.reset();
  mCurrentTicket.reset();
  releaseService();
  shareFailed(conversation.capture, conversation.profile, error);
}

// --- Delete ---

void YoutubeShareHandler::startAuthenticationAndDelete(Conversation conversation,
                                                       const std::optional<QString> &stored) {
  const auto service = getYouTubeServiceForProfile(*conversation.profile, stored);
  if (!service) {
    releaseService();
    deleteFailed(conversation.capture, conversation.profile,
                 DeleteFailureMessageFactory::loginCancelledMessage());
    return;
  }
  const QString entryURL = uniqueIdentifierOf(*conversation.capture);
  if (entryURL.isEmpty()) {
    deleteCompletedSuccessfully(conversation.capture, conversation.profile);
    return;
  }
  conversation.password = service->password();
  const auto ticket = service->fetchYouTubeEntryWithURL(
      entryURL,
      [this](Ticket &ticket, const YoutubeAtom::Entry &entry) {
        deleteAuthenticationFinished(ticket, entry);
      },
      [this](Ticket &ticket, const GDataError &error) { deleteTicketFailed(ticket, error); });
  ticket->setUserData(conversation);
}

void YoutubeShareHandler::deleteAuthenticationFinished(Ticket &ticket,
                                                       const YoutubeAtom::Entry &entry) {
  const auto conversation = std::any_cast<Conversation>(ticket.userData());
  const YoutubeProfile &profile = *conversation.profile;
  if (profile.storePasswordInKeychain()) {
    (void)savePassword(conversation.password, QString(), profile.userName(),
                       YoutubeProfile::kShareType);
  }
  const auto service = ticket.service();
  service->setUserCredentialsWithUsername(profile.userName(), conversation.password);
  const auto deletion = service->deleteYouTubeResourceURL(
      entry.selfLink, [this](Ticket &done) { deleteFinished(done); },
      [this](Ticket &failed, const GDataError &error) { deleteTicketFailed(failed, error); });
  deletion->setUserData(conversation);
}

void YoutubeShareHandler::deleteFinished(Ticket &ticket) {
  const auto conversation = std::any_cast<Conversation>(ticket.userData());
  deleteCompletedSuccessfully(conversation.capture, conversation.profile);
}

void YoutubeShareHandler::deleteTicketFailed(Ticket &ticket, const GDataError &error) {
  auto conversation = std::any_cast<Conversation>(ticket.userData());
  releaseService();
  if (error.code == 404) {
    // The video is gone already, which is what the delete wanted.
    deleteCompletedSuccessfully(conversation.capture, conversation.profile);
    return;
  }
  if (error.code == 403 && isBadAuthentication(error)) {
    conversation.profile->setStorePasswordInKeychain(false);
    startAuthenticationAndDelete({conversation.capture, conversation.profile, {}}, std::nullopt);
    return;
  }
  HVLogWithPrefix(LogCategory::Sharing, "YouTube delete failed: %d %s", error.code,
                  qUtf8Printable(error.description));
  deleteFailed(conversation.capture, conversation.profile,
               YoutubeShareMessages::convertYoutubeErrorToDictionary(error));
}

}  // namespace vesk
