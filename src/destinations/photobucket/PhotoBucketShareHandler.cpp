/*
 * Uploads a capture to Photobucket and deletes it again, over a PBConnection that the handler
 * creates on first use and reuses. share loads the account's secrets, skips the upload when the
 * media recorded for the capture still exists, and then loops: read the file, journal the start,
 * upload, and act on the result class. In that loop it creates a missing album once or signs in
 * again before retrying. An upload whose reply was lost is searched for by the journal's title and
 * album. findRemoteCopies and removeRemoteCopy serve the journal, each over a connection of its
 * own. deleteWithProfile looks the media up before deleting it, and media the service no longer
 * has counts as deleted.
 */
#include "destinations/photobucket/PhotoBucketShareHandler.h"

#include <QFile>
#include <QScopeGuard>
#include <QFileInfo>

#include "core/Localization.h"
#include "destinations/UploadProgress.h"
#include "destinations/photobucket/PhotoBucketShareMessages.h"
#include "destinations/web/BrowserAuthorizationFlow.h"
#include "log/HVLog.h"
#include "platform/GuardedFileRead.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharing/ReachabilityChecker.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {

namespace {

using ResultClass = PBConnection::ResultClass;

const QString kServiceName = QStringLiteral("PhotoBucket");
// The journal's look-up values: the media's title and its album.
const QString kLookupTitle = QStringLiteral("title");
const QString kLookupAlbum = QStringLiteral("album");

// The service answered a look-up of media that it has no such media: an error of its own, but
// not a refused sign-in, nor a request that never went out for want of the service's clock.
bool saysNoSuchMedia(const PBResult &found) {
  // For example, a lookup the service refused with an ordinary error code counts as missing media.
  // A failure that is not a service error, a request never sent for want of the clock, or a
  // refused sign-in does not count.
  return !found && found.error().isServiceError() &&
         found.error().error.code != PBRESTServer::kServiceTimeUnread &&
         PBConnection::resultClassOf(found) != ResultClass::AuthorizationNeeded;
}

// A failed request in `words`, with the kind shareErrorForTransfer gives its transfer.
ShareError failureOf(const ServiceCallFailure &failure, bool stopped, ShareError words) {
  // The message words are kept, and the kind comes from the failed transfer, taking into account
  // whether the user stopped it.
  return withTransferKind(failure.transferError(stopped), std::move(words));
}

std::optional<QByteArray> readCapture(const QString &path) {
  QFile file(path);
  // Nothing is returned when the file cannot be opened or a read error occurs. An empty file gives
  // an empty array, which is uploaded as it is.
  if (!GuardedFileRead::open(file)) return std::nullopt;
  QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return data;
}

}  // namespace

PhotoBucketShareHandler::PhotoBucketShareHandler() = default;

PhotoBucketShareHandler::~PhotoBucketShareHandler() = default;

PBConnection &PhotoBucketShareHandler::getConnection() {
  // Created on first use and kept for the handler's life, so share and delete reuse one
  // connection.
  if (!mConnection) mConnection = std::make_unique<PBConnection>();
  return *mConnection;
}

std::optional<PBUser> PhotoBucketShareHandler::authorize(std::stop_token stop) {
  // A fresh connection of its own is used, so the sign-in's user and token state never touches the
  // handler's connection, and the setup pane can call this without a handler.
  PBConnection connection;
  const std::optional<QString> page = connection.loginStep1();
  if (!page) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "Photobucket: no sign-in page");
    return std::nullopt;
  }
  const AuthorizationRefusedAlert refused{
      QStringLiteral("%1 Authorization Failed").arg(kServiceName),
      localizedString("You did not authorize Vesk to share from the %1 website", "Vesk")
          .arg(kServiceName)};
  // The flow is given the approval page and a second step that fetches the signed-in account. The
  // account travels as a map under "user", with its secrets, and is read back below.
  const std::optional<QVariantMap> result = runAuthorizationFlow(
      kServiceName, QUrl(*page, QUrl::StrictMode), refused,
      [&]() -> std::optional<QVariantMap> {
        const std::optional<PBUser> user = connection.loginStep2();
        if (!user) return std::nullopt;
        return QVariantMap{{QStringLiteral("user"), user->serializeToDictionary()}};
      },
      stop);
  if (!result) return std::nullopt;
  return PBUser::fromDictionary(result->value(QStringLiteral("user")).toMap());
}

bool PhotoBucketShareHandler::updateProgress(float percent, qint64 bytesSent, qint64 totalSize,
                                             const QVariant &progressId) {
  // Reports through UploadProgress and returns its result unchanged to the connection that called.
  return UploadProgress::report(*this, percent, bytesSent, totalSize, progressId);
}

void PhotoBucketShareHandler::share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  auto photobucket = std::dynamic_pointer_cast<PhotoBucketProfile>(profile);
  if (!photobucket) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  if (!isConnected()) {
    shareFailed(capture, profile, ShareFailureMessageFactory::internetNotFoundMessage());
    return;
  }
  // Secrets are loaded before any request, because requests are signed with the token secret. A
  // keyring failure ends the share.
  if (!photobucket->loadSecrets()) {
    shareFailed(capture, profile, ShareFailureMessageFactory::keychainFailureMessage());
    return;
  }
  PBConnection &connection = getConnection();
  // Every request of this share obeys its Stop, the wait for the upload's reply too.
  connection.server().setStopToken(shareStopToken());
  // The guard clears the stop token on every return, so later calls on the shared connection are
  // not stopped by this share's token.
  const auto stopScope = qScopeGuard([&connection] { connection.server().setStopToken({}); });
  std::optional<PBUser> user = photobucket->user();
  const QString albumName = photobucket->albumName();
  const QString imageURL = capture->profileSpecificInfo().value(kImageURL).toString();
  // A capture already uploaded through this profile whose media still exists is finished without
  // uploading again. kImageURL holds the media file's URL.
  if (user && !imageURL.isEmpty() && connection.mediaExists(imageURL, *user)) {
    shareCompletedSuccessfully(capture, profile);
    return;
  }

  PhotoBucketMedia media;
  media.type = PhotoBucketMedia::Type::Image;
  media.title = capture->title();
  media.name = capture->title();
  media.mediaDescription = kMediaDescription;
  const QVariantMap progressId = UploadProgress::idFor(capture, profile);
  // On success, the journal and the capture's profile info record the media file's URL, while the
  // capture's own URL becomes the media's page.
  const auto succeed = [&](const PhotoBucketMedia &uploaded) {
    const QString url = uploaded.url.toString(QUrl::FullyEncoded);
    journalRemoteCopy({{kImageURL, url}});
    capture->setUrl(uploaded.browseUrl.toString(QUrl::FullyEncoded));
    capture->setProfileSpecificInfo({{kImageURL, url}});
    shareCompletedSuccessfully(capture, profile);
  };
  // Allows one album creation per share. A second AlbumMissing after creating the album fails the
  // share instead of looping.
  bool albumCreated = false;
  for (;;) {
    // The file is read again on each pass, so a retry after signing in or creating the album sends
    // the current contents.
    const std::optional<QByteArray> data = readCapture(capture->filePath());
    if (!data) {
      shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
      return;
    }
    // The journal entry is written once, before the first upload made with an account. Later
    // passes reuse it.
    if (user && !journalEntry()) {
      journalUploadStarting(capture, profile, {{kLookupTitle, media.title},
                                               {kLookupAlbum, albumName}});
    }
    // Without an account no request is made, and the pass is classed as AuthorizationNeeded so
    // that it leads to a sign-in.
    const PBResult uploaded =
        user ? connection.uploadMedia(media, *data, albumName, *user, this, progressId)
             : PBResult();
    const ResultClass result =
        user ? PBConnection::resultClassOf(uploaded) : ResultClass::AuthorizationNeeded;
    // The journal is told nothing arrived when no request was made or the failed upload cannot
    // have acted. A failure that may have acted keeps the entry for the lost-upload search.
    if (result != ResultClass::Success && (!user || !uploaded.error().mayHaveActed()))
      journalNothingArrived();
    switch (result) {
      case ResultClass::Success:
        succeed(media);
        return;
      case ResultClass::AlbumMissing:
        if (albumCreated || !connection.createAlbum(albumName)) {
          shareFailed(capture, profile, PhotoBucketShareMessages::albumCreationFailed());
          return;
        }
        albumCreated = true;
        break;
      case ResultClass::AuthorizationNeeded: {
        // A stop requested by the user ends the share here, before a browser sign-in is started.
        if (shareShouldCancel()) {
          shareFailed(capture, profile, ShareFailureMessageFactory::uploadCanceledMessage());
          return;
        }
        const std::optional<PBUser> signedIn = authorize();
        if (!signedIn) {
          shareFailed(capture, profile, PhotoBucketShareMessages::photobucketCancelAuthorization());
          return;
        }
        // A keyring failure is only logged. The new account still serves this share's retry and
        // stays in the profile's memory.
        if (!photobucket->setUser(signedIn)) {
          HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                          "Photobucket: the new token could not be kept in the keyring");
        }
        user = signedIn;
        break;
      }
      case ResultClass::Failure:
        // The media reached the service and its answer was lost: it may be in the album.
        if (uploaded.error().mayHaveActed() && !shareShouldCancel()) {
          // Only a single media item that no record already holds is taken as this share's upload.
          if (const std::optional<PhotoBucketMedia> found = lostUpload(profile)) {
            succeed(*found);
            return;
          }
        }
        // Without the service's clock nothing was sent: the clock read's failure is the cause.
        shareFailed(capture, profile,
                    failureOf(uploaded.error(), shareShouldCancel(),
                              uploaded.error().error.code == PBRESTServer::kServiceTimeUnread
                                  ? PhotoBucketShareMessages::serviceTimeUnread()
                                  : ShareFailureMessageFactory::unknownErrorMessage()));
        return;
    }
  }
}

std::optional<PhotoBucketMedia> PhotoBucketShareHandler::lostUpload(const Profile::Ptr &profile) {
  HVLogWithPrefix(LogCategory::Sharing, "Photobucket: the upload's reply was lost; looking for it");
  // A Failure comes only from an upload made with an account, after the journal entry was started.
  // The search runs on its own connection but obeys the shared connection's stop token.
  const auto found = mediaOf(*journalEntry(), profile, getConnection().server().stopToken());
  if (!found) return std::nullopt;
  // Found media are matched to records by the same kImageURL identity that succeed records.
  const std::vector<PhotoBucketMedia> unheld =
      copiesNoRecordHolds(*found, [](const PhotoBucketMedia &media) {
        return QVariantMap{{kImageURL, media.url.toString(QUrl::FullyEncoded)}};
      });
  // Several could be this share's: only the history can tell, at the next start.
  if (unheld.size() != 1) return std::nullopt;
  return unheld.front();
}

std::expected<std::pair<std::unique_ptr<PBConnection>, PBUser>, ShareError>
PhotoBucketShareHandler::settlingConnection(const Profile::Ptr &profile, std::stop_token stop) {
  auto photobucket = std::dynamic_pointer_cast<PhotoBucketProfile>(profile);
  // A null profile, a profile of another class, or a keyring failure is reported as a keychain
  // failure.
  if (!photobucket || !photobucket->loadSecrets())
    return std::unexpected(ShareFailureMessageFactory::keychainFailureMessage());
  const std::optional<PBUser> user = photobucket->user();
  if (!user) return std::unexpected(PhotoBucketShareMessages::photobucketCancelAuthorization());
  auto connection = std::make_unique<PBConnection>();
  // The new connection obeys the caller's stop token for every request it makes.
  connection->server().setStopToken(std::move(stop));
  return std::pair{std::move(connection), *user};
}

std::expected<std::vector<PhotoBucketMedia>, ShareError> PhotoBucketShareHandler::mediaOf(
    const ShareJournal::Entry &entry, const Profile::Ptr &profile, std::stop_token stop) {
  auto connection = settlingConnection(profile, std::move(stop));
  if (!connection) return std::unexpected(connection.error());
  // Looks for media with the journal's title in its album, uploaded since the entry's start less
  // kClockSlackSeconds, so media stamped slightly before the start still match.
  const auto media = connection->first->mediaTitledUploadedSince(
      entry.lookup.value(kLookupAlbum).toString(), entry.lookup.value(kLookupTitle).toString(),
      entry.started.addSecs(-kClockSlackSeconds), connection->second);
  if (!media) {
    return std::unexpected(
        failureOf(media.error(), false, ShareFailureMessageFactory::unknownErrorMessage()));
  }
  return *media;
}

std::expected<std::vector<QVariantMap>, ShareError> PhotoBucketShareHandler::findRemoteCopies(
    const ShareJournal::Entry &entry, const Profile::Ptr &profile, std::stop_token stop) {
  const auto media = mediaOf(entry, profile, std::move(stop));
  if (!media) return std::unexpected(media.error());
  std::vector<QVariantMap> copies;
  // Each found media becomes one identity map holding its file URL, the form removeRemoteCopy
  // takes back.
  for (const PhotoBucketMedia &found : *media)
    copies.push_back({{kImageURL, found.url.toString(QUrl::FullyEncoded)}});
  return copies;
}

std::expected<void, ShareError> PhotoBucketShareHandler::removeRemoteCopy(
    const QVariantMap &identity, const Profile::Ptr &profile, std::stop_token stop) {
  auto connection = settlingConnection(profile, std::move(stop));
  if (!connection) return std::unexpected(connection.error());
  auto &[pb, user] = *connection;
  PhotoBucketMedia media;
  media.url = QUrl(identity.value(kImageURL).toString());
  // Media the service says it does not have is what the removal wanted.
  const PBResult found = pb->mediaExists(identity.value(kImageURL).toString(), user);
  // The delete is tried only after a successful lookup. Otherwise the lookup's result stands as
  // the outcome.
  const PBResult deleted = found ? pb->deleteMedia(media, user) : found;
  if (deleted || saysNoSuchMedia(found)) return {};
  return std::unexpected(failureOf(deleted.error(), false,
                                   PhotoBucketShareMessages::photobucketAuthDeleteFailedMessage()));
}

void PhotoBucketShareHandler::deleteWithProfile(const CaptureInfo::Ptr &capture,
                                                const Profile::Ptr &profile) {
  auto photobucket = std::dynamic_pointer_cast<PhotoBucketProfile>(profile);
  if (!photobucket) {
    deleteFailed(capture, profile, DeleteFailureMessageFactory::unknownErrorMessage());
    return;
  }
  if (!isConnected()) {
    deleteFailed(capture, profile, ShareFailureMessageFactory::internetNotFoundMessage());
    return;
  }
  const QString imageURL = capture->profileSpecificInfo().value(kImageURL).toString();
  // With no media URL recorded, there is nothing to look up or delete.
  if (imageURL.isEmpty()) {
    deleteFailed(capture, profile, DeleteFailureMessageFactory::fileNotFoundMessage());
    return;
  }
  if (!photobucket->loadSecrets()) {
    deleteFailed(capture, profile, ShareFailureMessageFactory::keychainFailureMessage());
    return;
  }
  PBConnection &connection = getConnection();
  std::optional<PBUser> user = photobucket->user();
  PhotoBucketMedia media;
  media.title = capture->title();
  media.mediaDescription = kMediaDescription;
  media.name = QFileInfo(capture->filePath()).fileName();
  media.url = QUrl(imageURL);

  for (;;) {
    // Look the media up first: one the service no longer has is deleted already.
    PBResult found;
    PBResult deleted;
    if (user) {
      found = connection.mediaExists(imageURL, *user);
      if (found) deleted = connection.deleteMedia(media, *user);
    }
    // No account leads to a sign-in. A successful lookup is judged by the delete's result, and a
    // failed lookup by its own result.
    const ResultClass result = !user   ? ResultClass::AuthorizationNeeded
                               : found ? PBConnection::resultClassOf(deleted)
                                       : PBConnection::resultClassOf(found);
    if (result == ResultClass::Success) {
      deleteCompletedSuccessfully(capture, profile);
      return;
    }
    // After signing in, the loop runs again with the new account, and the lookup and the delete
    // are both repeated.
    if (result == ResultClass::AuthorizationNeeded) {
      const std::optional<PBUser> signedIn = authorize();
      if (!signedIn) {
        deleteFailed(capture, profile, DeleteFailureMessageFactory::loginCancelledMessage());
        return;
      }
      if (!photobucket->setUser(signedIn)) {
        HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                        "Photobucket: the new token could not be kept in the keyring");
      }
      user = signedIn;
      continue;
    }
    // Media the service says it does not have counts as deleted.
    if (saysNoSuchMedia(found)) {
      deleteCompletedSuccessfully(capture, profile);
      return;
    }
    deleteFailed(capture, profile,
                 failureOf(found ? deleted.error() : found.error(), false,
                           PhotoBucketShareMessages::photobucketAuthDeleteFailedMessage()));
    return;
  }
}

}  // namespace vesk
