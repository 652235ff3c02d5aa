#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <expected>
#include <optional>

#include "destinations/flickr/FlickrServiceSettings.h"
#include "destinations/web/ServiceCallFailure.h"
#include "net/HVNRESTSignedServer.h"

namespace vesk {

class ProgressObserver;

// The codes of Flickr's own errors the destination acts on or names to the user.
namespace FlickrErrorCode {
inline constexpr int kPhotoNotFound = 1;
inline constexpr int kInvalidFileType = 5;
inline constexpr int kUploadLimitExceeded = 6;
inline constexpr int kInsufficientPermissions = 99;
inline constexpr int kServiceUnavailable = 105;
}  // namespace FlickrErrorCode

// The answer of one Flickr call: its value, or how it failed (the service's error code and message,
// or the call layer's code for a transfer that ended early, with the HTTP status).
template <class T>
using FlickrResult = std::expected<T, ServiceCallFailure>;

// One photo to upload and who may see it.
struct FlickrPhotoUpload {
  QByteArray data = {};
  QString title = {};
  QString description = {};
  bool isPublic = false;
  bool isFriend = false;
  bool isFamily = false;
  QString token = {};
  // Polled while the photo is sent (null: none); false stops the upload.
  ProgressObserver *observer = nullptr;
  QVariant progressId = {};
};

// A client of Flickr's REST API. Calls are signed as the service asks: "api_sig" is the MD5 of the
// shared secret followed by every string parameter as name and raw value, names in ascending
// order; file parts are not signed. Each call is synchronous on the calling thread (a share
// thread or the delete worker); one thread at a time.
class FlickrRESTProxy : public HVNRESTSignedServer {
 public:
  explicit FlickrRESTProxy(
      const FlickrServiceSettings &settings = FlickrServiceSettings::current());

  QString hashSignature(const QString &text) const override;
  // Values are signed as they are sent, without encoding.
  QString urlEncoding(const QVariant &value) const override;

  FlickrResult<QString> getFrob();
  FlickrResult<QString> getAuthTokenFromFrob(const QString &frob);
  // Succeeds when the service accepts the token.
  FlickrResult<void> checkToken(const QString &token);
  FlickrResult<QString> usernameFromToken(const QString &token);
  // The page where the user grants this application "delete" rights for the frob.
  QUrl authorizationURLForFrob(const QString &frob, bool useFresh) const;

  // Posts the photo to the upload endpoint; the new photo's id. A share cancelled before the first
  // byte sends nothing and fails as a request that got no reply. The service may take a while
  // over a large photo before it answers: the reply is waited for kUploadReplySeconds.
  FlickrResult<QString> uploadData(const FlickrPhotoUpload &upload);
  static constexpr int kUploadReplySeconds = 60;

  // The account's photos titled exactly `title` that the service says were uploaded at `since` or
  // later, newest first (flickr.photos.search of the user's own photos).
  FlickrResult<QStringList> photosTitledUploadedSince(const QString &title, const QDateTime &since,
                                                      const QString &token);

  // The reply's `photo` element: its attributes and, under "photo", its children.
  FlickrResult<QVariantMap> infoForPhoto(const QString &photoId, const QString &token);
  // The first photopage URL of a photo info; nothing when it has none.
  static std::optional<QString> photoPageURLFromPhotoInfo(const QVariantMap &photoInfo);
  // The photo's page; a photo info without one is an unusable reply.
  FlickrResult<QString> photoPageURLForPhoto(const QString &photoId, const QString &token);
  FlickrResult<void> deletePhoto(const QString &photoId, const QString &token);

  // The account's photo sets (each {"id", ..., "photoset": {"title", ...}}).
  FlickrResult<QVariantList> listOfPhotoSets(const QString &token);
  // The id of the first set titled exactly `title`; nothing when there is none.
  FlickrResult<std::optional<QString>> photoSetIdForPhotoSetTitled(const QString &title,
                                                                   const QString &token);
  // The new set's id.
  FlickrResult<QString> createPhotoSetWithTitle(const QString &title, const QString &description,
                                                const QString &primaryPhotoId,
                                                const QString &token);
  FlickrResult<void> addPhotoToPhotoSet(const QString &photoId, const QString &photoSetId,
                                        const QString &token);
  FlickrResult<void> addTags(const QString &tags, const QString &photoId, const QString &token);
  // The `size` elements ({"label", "width", "height", "source", ...}) in the service's order.
  FlickrResult<QVariantList> getSizesOfPhoto(const QString &photoId, const QString &token);

 private:
  // The reply of a call to the REST endpoint, or how the call failed.
  FlickrResult<std::unique_ptr<HVNRESTResponse>> post(const QString &method,
                                                      const RESTParameters &parameters);

  FlickrServiceSettings mSettings;
};

}  // namespace vesk
