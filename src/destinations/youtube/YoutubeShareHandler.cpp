/*
 * Carries out YouTube shares and deletes for a YoutubeProfile. share() repeats uploadConversation
 * and deleteWithProfile() repeats deleteConversation until one pass succeeds or ends for good; a
 * refused password turns off the keyring flag and goes round again through the login window. Both
 * passes get their signed-in client from getYouTubeServiceForProfile, which keeps it in mService
 * between calls; failure paths reset it. An upload is journaled before it starts and its entry's
 * self link afterwards. When the reply is lost, uploadsOf searches the account's uploads for it,
 * as findRemoteCopies and removeRemoteCopy do for the base's settling of unfinished shares.
 */
#include "destinations/youtube/YoutubeShareHandler.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>

#include "core/Localization.h"
#include "destinations/SignInWindow.h"
#include "destinations/youtube/YoutubeShareMessages.h"
#include "log/HVLog.h"
#include "platform/UserDefaults.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {

namespace {

// The failure as the share reports it, whose kind the share decides on.
ShareError::Kind kindOf(const GDataError &error) {
  // The kind comes from the same conversion that builds the user's message, so these checks and
  // the message agree.
  return YoutubeShareMessages::convertYoutubeErrorToDictionary(error).kind;
}

// The service refused the account's password: its sign-in's own answer, which `refusedAnyWay`
// takes whatever the status.
bool refusesPassword(const GDataError &error, bool refusedAnyWay) {
  // The error name must be BadAuthentication either way. With refusedAnyWay false, the converted
  // kind must also be AuthenticationRefused, so a BadAuthentication of another kind stays an
  // ordinary failure.
  return error.errorName == QLatin1String("BadAuthentication") &&
         (refusedAnyWay || kindOf(error) == ShareError::Kind::AuthenticationRefused);
}

// The journal's look-up value: the title the video was uploaded with.
const QString kLookupTitle = QStringLiteral("title");

QString uniqueIdentifierOf(const CaptureInfo &capture) {
  // A capture without that key gives an empty string, which callers read as "never shared".
  return capture.profileSpecificInfo().value(YoutubeShareHandler::kUniqueIdentifier).toString();
}

}  // namespace

YoutubeShareHandler::YoutubeShareHandler() = default;

YoutubeShareHandler::~YoutubeShareHandler() = default;

void YoutubeShareHandler::setTimeouts(int connectSeconds, int stallSeconds) {
  // The values are copied into a client only when it is made, so a client already kept in mService
  // keeps the old timeouts.
  mConnectTimeoutSeconds = connectSeconds;
  mStallTimeoutSeconds = stallSeconds;
}

PasswordKeeper::Lookup YoutubeShareHandler::storedPassword(const YoutubeProfile &profile) {
  // With the flag off or no user name the keyring is not consulted: the result is a successful
  // look-up holding no password. A failed look-up, which share() reports as a keychain failure,
  // can come only from passwordForSignIn.
  if (!profile.storePasswordInKeychain() || profile.userName().isEmpty()) {
    return std::optional<QString>();
  }
  return PasswordKeeper::passwordForSignIn(QString(), profile.userName(),
                                           YoutubeProfile::kShareType);
}

std::optional<QString> YoutubeShareHandler::getPasswordforProfile(
    YoutubeProfile &profile, const std::optional<QString> &stored) {
  // The kept password is used only while the flag is on and it is non-empty; otherwise the login
  // window opens, prefilled with the name and the flag and tied to the share's stop token.
  if (profile.storePasswordInKeychain() && stored && !stored->isEmpty()) return stored;
  const auto entered = SignInWindow::ask(*profile.profileClass().loginWindow, profile.userName(),
                                        profile.storePasswordInKeychain(), shareStopToken());
  if (!entered) return std::nullopt;
  // The window's name and keyring choice are written to the profile, so the later sign-in and
  // storePasswordIfKept use what the user just entered.
  profile.setUserName(entered->userName);
  profile.setStorePasswordInKeychain(entered->useKeyring);
  return entered->password;
}

GDataServiceGoogleYouTube *YoutubeShareHandler::getYouTubeServiceForProfile(
    YoutubeProfile &profile, const std::optional<QString> &stored) {
  // A kept client is returned as is, without looking at `stored`; a retry after a refused password
  // gets a new sign-in only because the caller reset mService first.
  if (mService) return mService.get();
  const std::optional<QString> password = getPasswordforProfile(profile, stored);
  // Read after the password step: the login window may have changed the name.
  const QString user = profile.userName();
  // A cancelled window, an empty password and an empty name all give nullptr, which the
  // conversations report as NoPassword.
  if (!password || password->isEmpty() || user.isEmpty()) return nullptr;
  const YoutubeServiceSettings settings =
      YoutubeServiceSettings::fromUserDefaults(UserDefaults::standard());
  mService = std::make_unique<GDataServiceGoogleYouTube>(settings);
  mService->setUserAgent(settings.clientID);
  mService->setYouTubeDeveloperKey(settings.developerKey);
  mService->setUserCredentialsWithUsername(user, *password);
  mService->setTimeouts(mConnectTimeoutSeconds, mStallTimeoutSeconds);
  return mService.get();
}

void YoutubeShareHandler::storePasswordIfKept(const YoutubeProfile &profile,
                                              const QString &password) {
  // The service accepted the password: only now is it worth keeping.
  if (profile.storePasswordInKeychain()) {
    (void)PasswordKeeper::savePasswordToKeychain(password, QString(), profile.userName(),
                                                 YoutubeProfile::kShareType);
  }
}

// --- Upload ---

void YoutubeShareHandler::share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  auto youtube = std::dynamic_pointer_cast<YoutubeProfile>(profile);
  if (!youtube) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  const PasswordKeeper::Lookup stored = storedPassword(*youtube);
  // A failed keyring look-up ends the share before any window or network step.
  if (!stored) {
    shareFailed(capture, profile, ShareFailureMessageFactory::keychainFailureMessage());
    return;
  }
  // The upload window shows from the start, with its Cancel, until the video's link is in.
  shareUpdateProgress(capture, profile, 0, 0, 1);
  // Ends the exchange the share waits for (sign-in, probe, entry fetch or upload) within a second
  // at a Stop, so the share ends cancelled at once whatever step it is in.
  const std::stop_token stop = shareStopToken();
  // A copy the loop can clear, so a pass after a refused password does not offer the same kept
  // password again.
  std::optional<QString> keyring = *stored;
  // A failure is reported while the service is still signed in, which settles what the upload
  // left; only then does the service go.
  const auto fail = [&](const ShareError &error) {
    shareFailed(capture, profile, error);
    mService.reset();
  };
  // Only PasswordRefused goes round again. Each new pass opens the login window, and cancelling it
  // ends the loop as NoPassword.
  for (;;) {
    const auto entry = uploadConversation(capture, youtube, keyring, stop);
    if (entry) {
      finishUpload(capture, youtube, *entry);
      return;
    }
    const Stop &end = entry.error();
    // Checked before the reason, so a Stop that surfaces as any kind of failure is reported as a
    // cancelled upload.
    if (shareShouldCancel()) return fail(ShareFailureMessageFactory::uploadCanceledMessage());
    switch (end.why) {
      case Stop::Why::NoPassword:
        return fail(ShareFailureMessageFactory::loginCanceledMessage());
      case Stop::Why::PasswordRefused:
        // Asked again in the window, which shows the flag off.
        HVLogWithPrefix(LogCategory::Sharing, "YouTube sign-in failed: %d %s", end.error.code,
                        qUtf8Printable(end.error.description));
        // The client is dropped and the keyring flag turned off, so the next pass signs in afresh
        // with a password from the window. A later success saves that password only if the user
        // ticks the box again.
        mService.reset();
        youtube->setStorePasswordInKeychain(false);
        keyring.reset();
        continue;
      case Stop::Why::Failed:
        HVLogWithPrefix(LogCategory::Sharing, "YouTube share failed: %d %s", end.error.code,
                        qUtf8Printable(end.error.description));
        return fail(YoutubeShareMessages::convertYoutubeErrorToDictionary(end.error));
    }
  }
}

std::expected<YoutubeAtom::Entry, YoutubeShareHandler::Stop>
YoutubeShareHandler::uploadConversation(const CaptureInfo::Ptr &capture,
                                        const std::shared_ptr<YoutubeProfile> &profile,
                                        const std::optional<QString> &stored,
                                        const std::stop_token &stop) {
  const auto failed = [](const GDataError &error, bool refusedAnyWay) {
    const bool refused = refusesPassword(error, refusedAnyWay);
    return std::unexpected(Stop{refused ? Stop::Why::PasswordRefused : Stop::Why::Failed, error});
  };
  GDataServiceGoogleYouTube *service = getYouTubeServiceForProfile(*profile, stored);
  if (!service) return std::unexpected(Stop{Stop::Why::NoPassword, {}});
  // Taken from the client because the password may have come from the login window rather than
  // `stored`.
  const QString password = service->password();
  const QString entryURL = uniqueIdentifierOf(*capture);
  // Needs both the shared flag and a stored self link. Without a link the capture is uploaded
  // again, even if it is marked shared.
  if (capture->isAlreadyShared() && !entryURL.isEmpty()) {
    // Shared before: hand out the existing video again.
    auto entry = service->fetchYouTubeEntryWithURL(entryURL, stop);
    // refusedAnyWay is true here, so a BadAuthentication from this fetch counts as a refused
    // password whatever its kind.
    if (!entry) return failed(entry.error(), true);
    return std::move(*entry);
  }
  // The sign-in probe.
  const auto probe = service->fetchYouTubeFeedWithURL(
      service->youTubeURLForUserID(profile->userName(),
                                   GDataServiceGoogleYouTube::kUserFeedIDUploads),
      stop);
  // The uploads feed is fetched only to prove the sign-in before the upload starts; its contents
  // are not used.
  if (!probe) return failed(probe.error(), false);
  storePasswordIfKept(*profile, password);

  const QString path = capture->filePath();
  // By the file's extension; MPEG-4 unless it says otherwise.
  const QString mimeType =
      QFileInfo(path).suffix().compare(QLatin1String("mov"), Qt::CaseInsensitive) == 0
          ? QStringLiteral("video/quicktime")
          : QStringLiteral("video/mp4");
  const GDataServiceGoogleYouTube::UploadEntry upload{
      YoutubeAtom::uploadEntry(capture->title(), YoutubeProfile::category(),
                               YoutubeProfile::devTag(), YoutubeProfile::tags()),
      path, mimeType, QFileInfo(path).fileName()};
  const auto progress = [&](qint64 delivered, qint64 total) {
    // Returning false once the share should cancel is how the user's Stop reaches the running
    // upload from inside its progress callback.
    if (shareShouldCancel()) return false;
    const double fraction =
        total > 0 ? static_cast<double>(delivered) / static_cast<double>(total) : 0.0;
    // Once every byte is sent the bar gives way to the waiting message until the entry comes back.
    if (fraction < 1.0) {
      shareUpdateProgress(capture, profile, static_cast<float>(fraction * 100.0), delivered, total);
    } else {
      shareUpdateProgressMessage(localizedString("Waiting for a Link from YouTube...", "Vesk"),
                                 capture, profile);
    }
    return true;
  };
  // Journaled only when no entry exists yet, so a retry after a refused password keeps the first
  // start time and title, which uploadsOf uses for its search.
  if (!journalEntry()) journalUploadStarting(capture, profile, {{kLookupTitle, capture->title()}});
  auto entry = service->fetchYouTubeEntryByInsertingEntry(
      upload, service->youTubeUploadURLForUserID(profile->userName(), service->settings().clientID),
      progress, stop);
  if (entry) {
    journalRemoteCopy({{kUniqueIdentifier, entry->selfLink}});
    return std::move(*entry);
  }
  // When the error says the service cannot have acted, the journal records that nothing arrived
  // and no search is made.
  if (!entry.error().mayHaveActed()) {
    journalNothingArrived();
  } else if (!shareShouldCancel()) {
    // The video reached the service and its answer was lost: it may be among the uploads.
    HVLogWithPrefix(LogCategory::Sharing, "YouTube: the upload's reply was lost; looking for it");
    // The journal entry was made above before the upload, so it can be dereferenced here.
    const auto found = uploadsOf(*journalEntry(), profile, stop);
    const std::vector<YoutubeAtom::Entry> unheld =
        found ? copiesNoRecordHolds(*found,
                                    [](const YoutubeAtom::Entry &upload) {
                                      return QVariantMap{{kUniqueIdentifier, upload.selfLink}};
                                    })
              : std::vector<YoutubeAtom::Entry>();
    // Only a single match is adopted. Zero or several leave the outcome unknown, and the original
    // error is reported.
    if (unheld.size() == 1) {
      journalRemoteCopy({{kUniqueIdentifier, unheld.front().selfLink}});
      return unheld.front();
    }
  }
  // refusedAnyWay is true, so a BadAuthentication on the upload itself also leads to asking for
  // the password again.
  return failed(entry.error(), true);
}

GDataServiceGoogleYouTube *YoutubeShareHandler::settlingService(const Profile::Ptr &profile) {
  // During a share, the share's own signed-in client serves the search.
  if (mService) return mService.get();
  auto youtube = std::dynamic_pointer_cast<YoutubeProfile>(profile);
  if (!youtube) return nullptr;
  const PasswordKeeper::Lookup stored = storedPassword(*youtube);
  // Without the user: only a password the keyring keeps signs in.
  if (!stored || !*stored || (*stored)->isEmpty()) return nullptr;
  return getYouTubeServiceForProfile(*youtube, *stored);
}

std::expected<std::vector<YoutubeAtom::Entry>, GDataError> YoutubeShareHandler::uploadsOf(
    const ShareJournal::Entry &entry, const Profile::Ptr &profile, const std::stop_token &stop) {
  GDataServiceGoogleYouTube *service = settlingService(profile);
  // No usable client is reported as a user-cancelled error, so callers handle it like any failed
  // fetch.
  if (!service) return std::unexpected(GDataError{{}, GDataError::kUserCanceled, {}, {}});
  const auto uploads = service->fetchYouTubeFeedEntries(
      service->youTubeURLForUserID(service->username(), GDataServiceGoogleYouTube::kUserFeedIDUploads),
      stop);
  if (!uploads) return std::unexpected(uploads.error());
  const QString title = entry.lookup.value(kLookupTitle).toString();
  // The lower bound is the journaled start moved back by kClockSlackSeconds, allowing for a
  // service clock running behind the local one.
  const QDateTime since = entry.started.addSecs(-kClockSlackSeconds);
  std::vector<YoutubeAtom::Entry> found;
  for (const YoutubeAtom::Entry &upload : *uploads) {
    // Needs an exact title match and a valid publish time at or after the bound; entries without a
    // publish time are skipped.
    if (upload.title == title && upload.published.isValid() && upload.published >= since)
      found.push_back(upload);
  }
  // Newest first by publish time; the stable sort keeps the feed's order for equal times.
  std::ranges::stable_sort(found, std::greater<>{}, &YoutubeAtom::Entry::published);
  return found;
}

std::expected<std::vector<QVariantMap>, ShareError> YoutubeShareHandler::findRemoteCopies(
    const ShareJournal::Entry &entry, const Profile::Ptr &profile, std::stop_token stop) {
  const auto uploads = uploadsOf(entry, profile, stop);
  if (!uploads)
    return std::unexpected(YoutubeShareMessages::convertYoutubeErrorToDictionary(uploads.error()));
  std::vector<QVariantMap> copies;
  for (const YoutubeAtom::Entry &upload : *uploads)
    copies.push_back({{kUniqueIdentifier, upload.selfLink}});
  return copies;
}

std::expected<void, ShareError> YoutubeShareHandler::removeRemoteCopy(const QVariantMap &identity,
                                                                      const Profile::Ptr &profile,
                                                                      std::stop_token stop) {
  GDataServiceGoogleYouTube *service = settlingService(profile);
  if (!service) return std::unexpected(DeleteFailureMessageFactory::loginCancelledMessage());
  const auto deleted =
      service->deleteYouTubeResourceURL(identity.value(kUniqueIdentifier).toString(), stop);
  // A video already gone is what the removal wanted.
  if (deleted || kindOf(deleted.error()) == ShareError::Kind::NotFound) return {};
  return std::unexpected(YoutubeShareMessages::convertYoutubeErrorToDictionary(deleted.error()));
}

void YoutubeShareHandler::finishUpload(const CaptureInfo::Ptr &capture,
                                       const std::shared_ptr<YoutubeProfile> &profile,
                                       const YoutubeAtom::Entry &entry) {
  // The clipboard link is built from the video id, so an entry whose identifier yields none fails
  // as a bad reply, even though the upload went through.
  const QString videoId = YoutubeAtom::videoId(entry.identifier);
  if (videoId.isEmpty()) {
    HVLogWithPrefix(LogCategory::Sharing, "YouTube: entry without a usable video id");
    shareFailed(capture, profile,
                YoutubeShareMessages::convertYoutubeErrorToDictionary(
                    GDataError{{}, GDataError::kBadReply, {}, {}}));
    mService.reset();
    return;
  }
  shareUpdateProgress(capture, profile, 100.0f, 0, 0);
  // The self link is kept on the capture, so a later reshare refetches this entry and a delete can
  // find it.
  capture->setProfileSpecificInfo({{kUniqueIdentifier, entry.selfLink}});
  // mService is the client that produced the entry, so its web host is the one the links point to.
  capture->setUrl(YoutubeShareMessages::generateClipboardContents(mService->settings().webBase,
                                                                  videoId, profile->isEmbed()));
  shareCompletedSuccessfully(capture, profile);
}

// --- Delete ---

void YoutubeShareHandler::deleteWithProfile(const CaptureInfo::Ptr &capture,
                                            const Profile::Ptr &profile) {
  auto youtube = std::dynamic_pointer_cast<YoutubeProfile>(profile);
  const PasswordKeeper::Lookup stored =
      youtube ? storedPassword(*youtube) : PasswordKeeper::Lookup(std::optional<QString>());
  if (!youtube || !stored) {
    deleteFailed(capture, profile, DeleteFailureMessageFactory::unknownErrorMessage());
    return;
  }
  const std::stop_token stop = shareStopToken();  // a delete is not stopped
  std::optional<QString> keyring = *stored;
  for (;;) {
    const auto deleted = deleteConversation(*capture, *youtube, keyring, stop);
    if (deleted) {
      deleteCompletedSuccessfully(capture, profile);
      return;
    }
    // Unlike share(), every failed pass drops the client, whatever the reason.
    mService.reset();
    const Stop &end = deleted.error();
    switch (end.why) {
      case Stop::Why::NoPassword:
        deleteFailed(capture, profile, DeleteFailureMessageFactory::loginCancelledMessage());
        return;
      case Stop::Why::PasswordRefused:
        youtube->setStorePasswordInKeychain(false);
        keyring.reset();
        continue;
      case Stop::Why::Failed:
        // The video is gone already, which is what the delete wanted.
        if (kindOf(end.error) == ShareError::Kind::NotFound) {
          deleteCompletedSuccessfully(capture, profile);
          return;
        }
        HVLogWithPrefix(LogCategory::Sharing, "YouTube delete failed: %d %s", end.error.code,
                        qUtf8Printable(end.error.description));
        deleteFailed(capture, profile,
                     YoutubeShareMessages::convertYoutubeErrorToDictionary(end.error));
        return;
    }
  }
}

std::expected<void, YoutubeShareHandler::Stop> YoutubeShareHandler::deleteConversation(
    const CaptureInfo &capture, YoutubeProfile &profile, const std::optional<QString> &stored,
    const std::stop_token &stop) {
  const auto failed = [](const GDataError &error) {
    const bool refused = refusesPassword(error, false);
    return std::unexpected(Stop{refused ? Stop::Why::PasswordRefused : Stop::Why::Failed, error});
  };
  GDataServiceGoogleYouTube *service = getYouTubeServiceForProfile(profile, stored);
  if (!service) return std::unexpected(Stop{Stop::Why::NoPassword, {}});
  const QString entryURL = uniqueIdentifierOf(capture);
  // The client, and possibly the login window, come before this check, so even a never-shared
  // capture signs in before succeeding here.
  if (entryURL.isEmpty()) return {};  // never shared: nothing to remove there
  const QString password = service->password();
  // The entry fetch also proves the sign-in: its success is what lets the password be kept, as the
  // probe does for uploads.
  const auto entry = service->fetchYouTubeEntryWithURL(entryURL, stop);
  if (!entry) return failed(entry.error());
  storePasswordIfKept(profile, password);
  service->setUserCredentialsWithUsername(profile.userName(), password);
  // Deletes by the freshly fetched entry's self link rather than by the stored one.
  const auto deleted = service->deleteYouTubeResourceURL(entry->selfLink, stop);
  if (!deleted) return failed(deleted.error());
  return {};
}

}  // namespace vesk
