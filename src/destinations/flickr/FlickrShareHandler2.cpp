/*
 * Shares a capture to Flickr and deletes it again through one long-lived FlickrRESTProxy;
 * authorisation and the settling of interrupted shares each make a proxy of their own. A share
 * validates the token, then reuses an already-shared photo whose page still answers or uploads the
 * file. A new upload is filed into a set and tagged, and the photo's info becomes a page link or
 * embed markup. The upload is journalled before the first byte and again once its id is known. A
 * reply lost after the bytes arrived can then be settled by looking the photo up by title and
 * upload time, here or later through findRemoteCopies and removeRemoteCopy.
 */
#include "destinations/flickr/FlickrShareHandler2.h"

#include <QFile>
#include <QScopeGuard>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/Localization.h"
#include "destinations/UploadProgress.h"
#include "destinations/flickr/FlickrShareMessages.h"
#include "destinations/web/ServiceCallFailure.h"
#include "destinations/web/BrowserAuthorizationFlow.h"
#include "log/HVLog.h"
#include "net/HVNRESTXML.h"
#include "net/RESTError.h"
#include "platform/GuardedFileRead.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharing/ReachabilityChecker.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {

namespace {

// The journal's look-up value: the title the photo was uploaded with.
const QString kLookupTitle = QStringLiteral("title");
// A photo whose reply was lost may still be on its way in: looked for this often, this far apart.
constexpr int kLookUps = 3;
// With three looks and two-second pauses, the lost photo is sought across about four seconds of
// waiting plus the calls' own time.
constexpr auto kLookUpPause = std::chrono::seconds(2);

}  // namespace

// The proxy is made once, with the settings current at construction. Later changes to the user
// defaults reach only proxies made afterwards, for authorisation and settling.
FlickrShareHandler2::FlickrShareHandler2() : mFlickrRestProxy(flickrRestProxyFactory()) {}

std::unique_ptr<FlickrRESTProxy> FlickrShareHandler2::flickrRestProxyFactory() {
  return std::make_unique<FlickrRESTProxy>(FlickrServiceSettings::current());
}

std::optional<QVariantMap> FlickrShareHandler2::authorizeUsingFreshUser(bool useFresh,
                                                                        std::stop_token stop) {
  // A proxy of its own, so this static method needs no instance and leaves the share proxy's stop
  // token alone.
  const std::unique_ptr<FlickrRESTProxy> proxy = flickrRestProxyFactory();
  const FlickrResult<QString> frob = proxy->getFrob();
  // Without a frob there is nothing to authorise, so the window is never shown.
  if (!frob) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "Flickr: no frob");
    return std::nullopt;
  }
  const AuthorizationRefusedAlert refused{
      QStringLiteral("Flickr Authorization Failed"),
      localizedString("You did not authorize Vesk to share from the Flickr website", "Vesk")};
  // The callback trades the frob for a token. A token whose user name cannot be read is still
  // returned, with the account "unknown".
  return runAuthorizationFlow(
      QStringLiteral("Flickr"), proxy->authorizationURLForFrob(*frob, useFresh), refused,
      [&]() -> std::optional<QVariantMap> {
        const FlickrResult<QString> token = proxy->getAuthTokenFromFrob(*frob);
        if (!token) return std::nullopt;
        const QString account =
            proxy->usernameFromToken(*token).value_or(QStringLiteral("unknown"));
        return QVariantMap{{kFlickrToken, *token}, {kFlickrAccount, account}};
      },
      stop);
}

std::expected<bool, ShareError> FlickrShareHandler2::validateToken(FlickrProfile &profile) {
  // The token in memory first, then the keyring's (which a set-up pane may have replaced since).
  QStringList tokens;
  // Tokens are tried in order and duplicates are skipped: with "A" both in memory and in the
  // keyring, only one check is made.
  if (!profile.token().isEmpty()) tokens.append(profile.token());
  const PasswordKeeper::Lookup stored = profile.storedToken();
  // A keyring lookup that failed, as opposed to one that found nothing, ends the call with the
  // keychain message before any check.
  if (!stored) return std::unexpected(ShareFailureMessageFactory::keychainFailureMessage());
  if (*stored && !(*stored)->isEmpty() && !tokens.contains(**stored)) tokens.append(**stored);
  for (const QString &token : tokens) {
    const FlickrResult<void> checked = mFlickrRestProxy->checkToken(token);
    if (checked) {
      // The first accepted token becomes the profile's in-memory token, so a keyring token can
      // replace a stale one.
      profile.setToken(token);
      return true;
    }
    // A check that never reached the service says nothing of the token: the share ends as the
    // exchange did (no connection, an untrusted certificate), not with a new authorization.
    if (checked.error().transfer().outcome != HttpExchange::Outcome::Completed)
      return std::unexpected(FlickrShareMessages::uploadFailed(checked.error(), false));
  }
  // A share stopped while its tokens were checked asks for no new authorization.
  if (shareShouldCancel()) return false;
  // Reached only when there was no token or every check completed and was refused. A cancelled or
  // failed authorisation returns false, which each caller turns into its own message.
  const std::optional<QVariantMap> authorized = authorizeUsingFreshUser(false);
  if (!authorized) return false;
  profile.setAccountName(authorized->value(kFlickrAccount).toString());
  // A token the keyring refused is only logged; the call still succeeds.
  if (!profile.storeToken(authorized->value(kFlickrToken).toString())) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                    "Flickr: the new token could not be kept in the keyring");
  }
  return true;
}

bool FlickrShareHandler2::updateProgress(float percent, qint64 bytesSent, qint64 totalSize,
                                         const QVariant &progressId) {
  // Called while the upload sends bytes, because the upload names this handler as its observer.
  // The result decides whether the upload goes on.
  return UploadProgress::report(*this, percent, bytesSent, totalSize, progressId);
}

void FlickrShareHandler2::share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  auto flickr = std::dynamic_pointer_cast<FlickrProfile>(profile);
  if (!flickr) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  // Checked before any call, so an offline share fails with the connection message rather than a
  // proxy error.
  if (!isConnected()) {
    shareFailed(capture, profile, ShareFailureMessageFactory::internetNotFoundMessage());
    return;
  }
  // Every call of this share obeys its Stop, the wait for the upload's reply too; deletes that
  // follow on the same proxy do not.
  mFlickrRestProxy->setStopToken(shareStopToken());
  // The guard clears the stop token on every return, so a later delete on this proxy is not
  // stopped by this share's Stop.
  const auto stopScope = qScopeGuard([this] { mFlickrRestProxy->setStopToken({}); });
  // Any failure seen after Stop was asked for is reported as a cancelled upload, whatever the
  // underlying error.
  const auto cancelledOr = [this](const ShareError &error) {
    return shareShouldCancel() ? ShareFailureMessageFactory::uploadCanceledMessage() : error;
  };

  const std::expected<bool, ShareError> valid = validateToken(*flickr);
  // False means no accepted token and no completed authorisation. An error is a keyring failure or
  // a check that never reached the service.
  if (!valid || !*valid) {
    shareFailed(capture, profile,
                cancelledOr(valid ? FlickrShareMessages::flickrCancelAuthorization() : valid.error()));
    return;
  }
  const QString token = flickr->token();

  QString photoId;
  // A capture shared before keeps its photo only if the service still gives a page for that id.
  // Otherwise, including when the page call fails, the capture is uploaded anew.
  if (capture->isAlreadyShared()) {
    const QString sharedId = capture->profileSpecificInfo().value(kPhotoId).toString();
    if (!sharedId.isEmpty() && mFlickrRestProxy->photoPageURLForPhoto(sharedId, token).has_value())
      photoId = sharedId;
  }

  if (photoId.isEmpty()) {
    const std::expected<QString, ShareError> uploaded = upload(capture, flickr);
    if (!uploaded) {
      shareFailed(capture, profile, uploaded.error());
      return;
    }
    photoId = *uploaded;
    // Set and tag failures do not fail the share: the photo is up and its link is still produced.
    addPhotoToPhotoSet(photoId, flickr->setName(), token);
    (void)mFlickrRestProxy->addTags(kVeskTag, photoId, token);
  }

  // The page link and the embed markup both come from this one info call. With no info or no
  // photopage URL, the share fails even though the photo was uploaded.
  const FlickrResult<QVariantMap> info = mFlickrRestProxy->infoForPhoto(photoId, token);
  const std::optional<QString> page =
      info ? FlickrRESTProxy::photoPageURLFromPhotoInfo(*info) : std::nullopt;
  if (!page) {
    shareFailed(capture, profile, cancelledOr(ShareFailureMessageFactory::unknownErrorMessage()));
    return;
  }
  capture->setUrl(flickr->isEmbed() ? generateEmbedCode(token, photoId, *info, *page) : *page);
  // The id is kept so that a later share can reuse the photo and a delete can find it.
  capture->setProfileSpecificInfo({{kPhotoId, photoId}});
  shareCompletedSuccessfully(capture, profile);
}

std::expected<QString, ShareError> FlickrShareHandler2::upload(
    const CaptureInfo::Ptr &capture, const std::shared_ptr<FlickrProfile> &flickr) {
  QFile file(capture->filePath());
  // An unreadable file fails before anything is journalled or sent.
  if (!GuardedFileRead::open(file))
    return std::unexpected(FlickrShareMessages::errorMessageForCode(RESTError::kFileUnreadable));
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return std::unexpected(FlickrShareMessages::errorMessageForCode(RESTError::kFileUnreadable));
  file.close();

  // The title is journalled as the look-up value before the first byte, so a share interrupted
  // from here on can be settled by title.
  journalUploadStarting(capture, flickr, {{kLookupTitle, capture->title()}});
  const FlickrResult<QString> uploaded = mFlickrRestProxy->uploadData(
      {.data = data,
       .title = capture->title(),
       .isPublic = flickr->isPublic(),
       .isFriend = flickr->isFriends(),
       .isFamily = flickr->isFamily(),
       .token = flickr->token(),
       .observer = this,
       .progressId = UploadProgress::idFor(capture, flickr)});
  if (uploaded) {
    journalRemoteCopy({{kPhotoId, *uploaded}});
    return *uploaded;
  }
  const ServiceCallFailure &failure = uploaded.error();
  const ShareError failed = FlickrShareMessages::uploadFailed(failure, shareShouldCancel());
  // Nothing could have reached the service, so there is nothing to look for or settle.
  if (!failure.mayHaveActed()) {
    journalNothingArrived();
    return std::unexpected(failed);
  }
  // Stopped, the share ends: the base removes whatever arrived.
  if (shareShouldCancel()) return std::unexpected(failed);
  // The photo reached the service and its answer was lost: the service may still be storing it.
  HVLogWithPrefix(LogCategory::Sharing, "Flickr: the upload's reply was lost; looking for the photo");
  // The share's stop token, set in share(), bounds both the pauses and the look-ups.
  const std::stop_token stop = mFlickrRestProxy->stopToken();
  for (int look = 0; look < kLookUps && !stop.stop_requested(); ++look) {
    if (look > 0) {
      std::mutex pauseMutex;
      std::unique_lock pause(pauseMutex);
      // The predicate is never true, so the wait returns after kLookUpPause or as soon as Stop is
      // requested, whichever comes first; the local mutex only satisfies the interface.
      std::condition_variable_any().wait_for(pause, stop, kLookUpPause, [] { return false; });
    }
    // Searches from the entry journalUploadStarting recorded; a search that failed ends the
    // looking.
    const auto found = findRemoteCopies(*journalEntry(), flickr, stop);
    if (!found) break;
    const std::vector<QVariantMap> unheld = copiesNoRecordHolds(*found);
    // Exactly one candidate is adopted. For example, looks that find 0, then 0, then 1 photo
    // titled "Shot" return that photo's id on the third look.
    if (unheld.size() == 1) {
      const QString photoId = unheld.front().value(kPhotoId).toString();
      HVLogWithPrefix(LogCategory::Sharing, "Flickr: the lost upload is photo %s",
                      qUtf8Printable(photoId));
      journalRemoteCopy(unheld.front());
      return photoId;
    }
    // Several: which is this share's only the history can tell, at the next start.
    if (unheld.size() > 1) break;
  }
  // All looks came up empty or the search stopped: the original failure is returned, or a cancel
  // if Stop came meanwhile.
  return std::unexpected(shareShouldCancel() ? ShareFailureMessageFactory::uploadCanceledMessage()
                                             : failed);
}

std::expected<std::pair<std::unique_ptr<FlickrRESTProxy>, QString>, ShareError>
FlickrShareHandler2::settlingProxy(const Profile::Ptr &profile, std::stop_token stop) {
  auto flickr = std::dynamic_pointer_cast<FlickrProfile>(profile);
  if (!flickr) return std::unexpected(ShareFailureMessageFactory::unknownErrorMessage());
  QString token = flickr->token();
  if (token.isEmpty()) {
    const PasswordKeeper::Lookup stored = flickr->storedToken();
    // A keyring that is unavailable gives the generic message; any other keyring error gives the
    // keychain message.
    if (!stored) return std::unexpected(stored.error().kind == KeychainError::Kind::Unavailable
                                            ? ShareFailureMessageFactory::unknownErrorMessage()
                                            : ShareFailureMessageFactory::keychainFailureMessage());
    if (*stored) token = **stored;
  }
  // No token anywhere is reported as a cancelled authorisation; settling never opens the
  // authorisation window.
  if (token.isEmpty()) return std::unexpected(FlickrShareMessages::flickrCancelAuthorization());
  auto proxy = flickrRestProxyFactory();
  // The new proxy obeys only the settling caller's stop, never a share's.
  proxy->setStopToken(std::move(stop));
  return std::pair{std::move(proxy), token};
}

std::expected<std::vector<QVariantMap>, ShareError> FlickrShareHandler2::findRemoteCopies(
    const ShareJournal::Entry &entry, const Profile::Ptr &profile, std::stop_token stop) {
  auto proxy = settlingProxy(profile, std::move(stop));
  if (!proxy) return std::unexpected(proxy.error());
  // The search starts kClockSlackSeconds before the journalled start, so a photo the service
  // timestamps slightly earlier is still found.
  const FlickrResult<QStringList> ids = proxy->first->photosTitledUploadedSince(
      entry.lookup.value(kLookupTitle).toString(), entry.started.addSecs(-kClockSlackSeconds),
      proxy->second);
  if (!ids) return std::unexpected(FlickrShareMessages::uploadFailed(ids.error(), false));
  std::vector<QVariantMap> copies;
  for (const QString &id : *ids) copies.push_back({{kPhotoId, id}});
  return copies;
}

std::expected<void, ShareError> FlickrShareHandler2::removeRemoteCopy(const QVariantMap &identity,
                                                                      const Profile::Ptr &profile,
                                                                      std::stop_token stop) {
  auto proxy = settlingProxy(profile, std::move(stop));
  if (!proxy) return std::unexpected(proxy.error());
  const FlickrResult<void> deleted =
      proxy->first->deletePhoto(identity.value(kPhotoId).toString(), proxy->second);
  if (deleted) return {};
  // A photo the service no longer has counts as deleted; any other failure does not.
  const ShareError failed = FlickrShareMessages::deleteFailed(deleted.error());
  if (failed.kind == ShareError::Kind::NotFound) return {};
  return std::unexpected(failed);
}

void FlickrShareHandler2::addPhotoToPhotoSet(const QString &photoId, const QString &setTitle,
                                             const QString &token) {
  const FlickrResult<std::optional<QString>> found =
      mFlickrRestProxy->photoSetIdForPhotoSetTitled(setTitle, token);
  // A list that could not be read says nothing about the set: making one could make a second.
  if (!found) {
    HVLogWithPrefix(LogCategory::Sharing, "Flickr: photo sets not listed (code %d)",
                    found.error().error.code);
    return;
  }
  std::optional<QString> setId = *found;
  if (!setId) {
    // When no set of that title exists, an empty title creates nothing.
    if (setTitle.isEmpty()) return;
    const FlickrResult<QString> created =
        mFlickrRestProxy->createPhotoSetWithTitle(setTitle, QString(), photoId, token);
    if (!created) return;
    setId = *created;
  }
  (void)mFlickrRestProxy->addPhotoToPhotoSet(photoId, *setId, token);
}

QString FlickrShareHandler2::generateEmbedCode(const QString &token, const QString &photoId,
                                               const QVariantMap &photoInfo,
                                               const QString &pageURL) {
  const QVariantList sizes = mFlickrRestProxy->getSizesOfPhoto(photoId, token).value_or(QVariantList());
  // The last size is the fallback, and the first entry labelled exactly "Medium" replaces it. With
  // no sizes at all, the map is empty and width and height come out as 0.
  QVariantMap chosen = sizes.isEmpty() ? QVariantMap() : sizes.last().toMap();
  for (const QVariant &entry : sizes) {
    if (entry.toMap().value(QStringLiteral("label")).toString() == QLatin1String("Medium")) {
      chosen = entry.toMap();
      break;
    }
  }
  // The title is read from the photo element's children, not from its attributes.
  const QString title = HVNRESTXML::childrenOf(photoInfo, QStringLiteral("photo"))
                            .value(QStringLiteral("title"))
                            .toString();
  // Width and height pass through toInt, so only a number reaches the markup; a non-numeric value
  // becomes "0".
  return QStringLiteral(
             "<a href=\"%1\" title=\"%2\"><img src=\"%3\" width=\"%4\" height=\"%5\" "
             "alt=\"%6\"/></a>")
      .arg(pageURL.toHtmlEscaped(), QStringLiteral("Photo Sharing"),
           chosen.value(QStringLiteral("source")).toString().toHtmlEscaped(),
           QString::number(chosen.value(QStringLiteral("width")).toString().toInt()),
           QString::number(chosen.value(QStringLiteral("height")).toString().toInt()),
           title.toHtmlEscaped());
}

void FlickrShareHandler2::deleteWithProfile(const CaptureInfo::Ptr &capture,
                                            const Profile::Ptr &profile) {
  auto flickr = std::dynamic_pointer_cast<FlickrProfile>(profile);
  if (!flickr) {
    deleteFailed(capture, profile, DeleteFailureMessageFactory::unknownErrorMessage());
    return;
  }
  // A delete also needs an accepted token and may open the authorisation window. Declining it
  // fails with the login-cancelled message.
  const std::expected<bool, ShareError> valid = validateToken(*flickr);
  if (!valid || !*valid) {
    deleteFailed(capture, profile,
                 valid ? DeleteFailureMessageFactory::loginCancelledMessage() : valid.error());
    return;
  }
  const QString token = flickr->token();
  const QString photoId = capture->profileSpecificInfo().value(kPhotoId).toString();
  if (photoId.isEmpty()) {
    // Never shared to Flickr: nothing there to delete.
    deleteCompletedSuccessfully(capture, profile);
    return;
  }
  // Only a photo the service no longer has counts as deleted; a failed request is a failure.
  FlickrResult<void> deleted;
  // The page is looked up first. Its error is judged like a delete's error below, so a photo the
  // service no longer has still counts as deleted.
  if (const FlickrResult<QString> page = mFlickrRestProxy->photoPageURLForPhoto(photoId, token); !page) {
    deleted = std::unexpected(page.error());
  } else {
    deleted = mFlickrRestProxy->deletePhoto(photoId, token);
  }
  if (deleted) return deleteCompletedSuccessfully(capture, profile);
  const ShareError failed = FlickrShareMessages::deleteFailed(deleted.error());
  if (failed.kind == ShareError::Kind::NotFound) return deleteCompletedSuccessfully(capture, profile);
  deleteFailed(capture, profile, failed);
}

}  // namespace vesk
