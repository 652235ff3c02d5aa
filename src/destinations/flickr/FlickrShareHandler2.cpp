#include "destinations/flickr/FlickrShareHandler2.h"

#include <QFile>

#include "core/Localization.h"
#include "destinations/UploadProgress.h"
#include "destinations/flickr/FlickrShareMessages.h"
#include "destinations/web/BrowserAuthorizationFlow.h"
#include "log/HVLog.h"
#include "net/RESTError.h"
#include "platform/GuardedFileRead.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharing/ReachabilityChecker.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {

namespace {

// A photo the service no longer has counts as deleted; any other failure does not.
bool isGone(const ServiceCallFailure &failure) {
  return failure.error.code == FlickrErrorCode::kPhotoNotFound;
}

}  // namespace

FlickrShareHandler2::FlickrShareHandler2() : mFlickrRestProxy(flickrRestProxyFactory()) {}

std::unique_ptr<FlickrRESTProxy> FlickrShareHandler2::flickrRestProxyFactory() {
  return std::make_unique<FlickrRESTProxy>(FlickrServiceSettings::current());
}

std::optional<QVariantMap> FlickrShareHandler2::authorizeUsingFreshUser(bool useFresh) {
  const std::unique_ptr<FlickrRESTProxy> proxy = flickrRestProxyFactory();
  const FlickrResult<QString> frob = proxy->getFrob();
  if (!frob) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "Flickr: no frob");
    return std::nullopt;
  }
  const AuthorizationRefusedAlert refused{
      QStringLiteral("Flickr Authorization Failed"),
      localizedString("You did not authorize Vesk to share from the Flickr website", "Vesk")};
  return runAuthorizationFlow(
      QStringLiteral("Flickr"), proxy->authorizationURLForFrob(*frob, useFresh), refused,
      [&]() -> std::optional<QVariantMap> {
        const FlickrResult<QString> token = proxy->getAuthTokenFromFrob(*frob);
        if (!token) return std::nullopt;
        const QString account =
            proxy->usernameFromToken(*token).value_or(QStringLiteral("unknown"));
        return QVariantMap{{kFlickrToken, *token}, {kFlickrAccount, account}};
      });
}

std::expected<bool, ShareError> FlickrShareHandler2::validateToken(FlickrProfile &profile) {
  // The token in memory first, then the keyring's (which a set-up pane may have replaced since).
  QStringList tokens;
  if (!profile.token().isEmpty()) tokens.append(profile.token());
  const PasswordKeeper::Lookup stored = profile.storedToken();
  if (!stored) return std::unexpected(ShareFailureMessageFactory::keychainFailureMessage());
  if (*stored && !(*stored)->isEmpty() && !tokens.contains(**stored)) tokens.append(**stored);
  for (const QString &token : tokens) {
    if (mFlickrRestProxy->checkToken(token)) {
      profile.setToken(token);
      return true;
    }
  }
  const std::optional<QVariantMap> authorized = authorizeUsingFreshUser(false);
  if (!authorized) return false;
  profile.setAccountName(authorized->value(kFlickrAccount).toString());
  if (!profile.storeToken(authorized->value(kFlickrToken).toString())) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                    "Flickr: the new token could not be kept in the keyring");
  }
  return true;
}

bool FlickrShareHandler2::updateProgress(float percent, qint64 bytesSent, qint64 totalSize,
                                         const QVariant &progressId) {
  return UploadProgress::report(*this, percent, bytesSent, totalSize, progressId);
}

void FlickrShareHandler2::share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  auto flickr = std::dynamic_pointer_cast<FlickrProfile>(profile);
  if (!flickr) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  if (!isConnected()) {
    shareFailed(capture, profile, ShareFailureMessageFactory::internetNotFoundMessage());
    return;
  }
  const std::expected<bool, ShareError> valid = validateToken(*flickr);
  if (!valid || !*valid) {
    shareFailed(capture, profile,
                valid ? FlickrShareMessages::flickrCancelAuthorization() : valid.error());
    return;
  }
  const QString token = flickr->token();

  QString photoId;
  if (capture->isAlreadyShared()) {
    const QString sharedId = capture->profileSpecificInfo().value(kPhotoId).toString();
    if (!sharedId.isEmpty() && mFlickrRestProxy->photoPageURLForPhoto(sharedId, token).has_value())
      photoId = sharedId;
  }

  if (photoId.isEmpty()) {
    QFile file(capture->filePath());
    if (!GuardedFileRead::open(file)) {
      shareFailed(capture, profile,
                  FlickrShareMessages::errorMessageForCode(RESTError::kFileUnreadable));
      return;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
      shareFailed(capture, profile,
                  FlickrShareMessages::errorMessageForCode(RESTError::kFileUnreadable));
      return;
    }
    file.close();
    const FlickrResult<QString> uploaded = mFlickrRestProxy->uploadData(
        {.data = data,
         .title = capture->title(),
         .isPublic = flickr->isPublic(),
         .isFriend = flickr->isFriends(),
         .isFamily = flickr->isFamily(),
         .token = token,
         .observer = this,
         .progressId = UploadProgress::idFor(capture, profile)});
    if (!uploaded) {
      shareFailed(capture, profile,
                  FlickrShareMessages::uploadFailed(uploaded.error(), shareShouldCancel()));
      return;
    }
    photoId = *uploaded;
    addPhotoToPhotoSet(photoId, flickr->setName(), token);
    (void)mFlickrRestProxy->addTags(kVeskTag, photoId, token);
  }

  const FlickrResult<QVariantMap> info = mFlickrRestProxy->infoForPhoto(photoId, token);
  const std::optional<QString> page =
      info ? FlickrRESTProxy::photoPageURLFromPhotoInfo(*info) : std::nullopt;
  if (!page) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  capture->setUrl(flickr->isEmbed() ? generateEmbedCode(token, photoId, *info, *page) : *page);
  capture->setProfileSpecificInfo({{kPhotoId, photoId}});
  shareCompletedSuccessfully(capture, profile);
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
  QVariantMap chosen = sizes.isEmpty() ? QVariantMap() : sizes.last().toMap();
  for (const QVariant &entry : sizes) {
    if (entry.toMap().value(QStringLiteral("label")).toString() == QLatin1String("Medium")) {
      chosen = entry.toMap();
      break;
    }
  }
  const QString title = FlickrRESTProxy::childrenOf(photoInfo, QStringLiteral("photo"))
                            .value(QStringLiteral("title"))
                            .toString();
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
  if (const FlickrResult<QString> page = mFlickrRestProxy->photoPageURLForPhoto(photoId, token); !page) {
    deleted = std::unexpected(page.error());
  } else {
    deleted = mFlickrRestProxy->deletePhoto(photoId, token);
  }
  if (deleted || isGone(deleted.error())) {
    deleteCompletedSuccessfully(capture, profile);
  } else {
    deleteFailed(capture, profile, FlickrShareMessages::deleteFailed(deleted.error()));
  }
}

}  // namespace vesk
