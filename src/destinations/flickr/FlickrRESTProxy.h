#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "destinations/flickr/FlickrServiceSettings.h"
#include "net/HVNRESTSignedServer.h"

namespace vesk {

class ProgressObserver;

// A client of Flickr's REST API. Calls are signed as the service asks: "api_sig" is the MD5 of the
// shared secret followed by every string parameter as name and raw value, names in ascending
// order; file parts are not signed. Each call is synchronous on the calling thread (a share
// thread or the delete worker); one thread at a time.
//
// Operations that take an `error` out-parameter write the failed call's {"code", "msg"} into it
// (cleared on success); the others answer nothing on any failure.
class FlickrRESTProxy : public HVNRESTSignedServer {
 public:
  explicit FlickrRESTProxy(
      const FlickrServiceSettings &settings = FlickrServiceSettings::current());

  QString hashSignature(const QString &text) const override;
  // Values are signed as they are sent, without encoding.
  QString urlEncoding(const QVariant &value) const override;

  std::optional<QString> getFrob();
  std::optional<QString> getAuthTokenFromFrob(const QString &frob);
  bool checkToken(const QString &token, QVariantMap *error = nullptr);
  std::optional<QString> usernameFromToken(const QString &token);
  // The page where the user grants this application "delete" rights for the frob.
  QUrl authorizationURLForFrob(const QString &frob, bool useFresh) const;

  // Posts the photo to the upload endpoint; the new photo's id.
  std::optional<QString> uploadData(const QByteArray &data, const QString &title,
                                    const QString &description, bool isPublic, bool isFriend,
                                    bool isFamily, const QString &token, ProgressObserver *observer,
                                    const QVariant &progressId, QVariantMap *error);

  // The reply's `photo` element: its attributes and, under "photo", its children.
  std::optional<QVariantMap> infoForPhoto(const QString &photoId, const QString &token,
                                          QVariantMap *error = nullptr);
  // The first photopage URL of a photo info; nothing when it has none.
  static std::optional<QString> photoPageURLFromPhotoInfo(const QVariantMap &photoInfo);
  std::optional<QString> photoPageURLForPhoto(const QString &photoId, const QString &token,
                                              QVariantMap *error = nullptr);
  bool deletePhoto(const QString &photoId, const QString &token, QVariantMap *error = nullptr);

  // The account's photo sets (each {"id", ..., "photoset": {"title", ...}}); empty on failure.
  QVariantList listOfPhotoSets(const QString &token);
  // The id of the first set titled exactly `title`.
  std::optional<QString> photoSetIdForPhotoSetTitled(const QString &title, const QString &token);
  // The new set's id.
  std::optional<QString> createPhotoSetWithTitle(const QString &title, const QString &description,
                                                 const QString &primaryPhotoId,
                                                 const QString &token);
  bool addPhotoToPhotoSet(const QString &photoId, const QString &photoSetId, const QString &token);
  bool addTags(const QString &tags, const QString &photoId, const QString &token);
  // The `size` elements ({"label", "width", "height", "source", ...}) in the service's order.
  QVariantList getSizesOfPhoto(const QString &photoId, const QString &token);

  // The children of an element as the reply dictionary holds it: an element with attributes is a
  // dictionary of them with its children under its own name.
  static QVariantMap childrenOf(const QVariant &element, const QString &name);
  // A value that is one element or a list of them, as a list of elements (dictionaries).
  static QVariantList asList(const QVariant &value);

 private:
  std::unique_ptr<HVNRESTResponse> post(const QString &method, const RESTParameters &parameters,
                                        QVariantMap *error = nullptr);

  FlickrServiceSettings mSettings;
};

}  // namespace vesk
