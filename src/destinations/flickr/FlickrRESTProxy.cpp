#include "destinations/flickr/FlickrRESTProxy.h"

#include "log/HVLog.h"
#include "net/HVNRESTCall.h"
#include "net/HVNRESTString.h"
#include "sharing/VeskProgressAdapter.h"

namespace vesk {

namespace {

const QString kApiKey = QStringLiteral("api_key");
const QString kAuthToken = QStringLiteral("auth_token");
const QString kPhotoId = QStringLiteral("photo_id");
const QString kSignatureName = QStringLiteral("api_sig");

void writeError(QVariantMap *error, const HVNRESTResponse *response) {
  if (error == nullptr) return;
  if (response == nullptr) {
    *error = RESTError::requestFailed().dictionary();
    return;
  }
  *error = response->errorDictionary();
}

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

FlickrRESTProxy::FlickrRESTProxy(const FlickrServiceSettings &settings)
    : HVNRESTSignedServer(settings.restEndpoint()), mSettings(settings) {
  setApiKey(settings.apiKey);
  setSecretKey(settings.secretKey);
  setSignatureName(kSignatureName);
  setCommonParameters({{kApiKey, settings.apiKey}});
  setCACertificatesFile(settings.caCertificatesFile);
}

QString FlickrRESTProxy::hashSignature(const QString &text) const {
  return HVNRESTString::md5HashedString(text);
}

QString FlickrRESTProxy::urlEncoding(const QVariant &value) const { return value.toString(); }

QVariantMap FlickrRESTProxy::childrenOf(const QVariant &element, const QString &name) {
  const QVariantMap map = element.toMap();
  const QVariant inner = map.value(name);
  if (inner.typeId() == QMetaType::QVariantMap) return inner.toMap();
  return map;
}

QVariantList FlickrRESTProxy::asList(const QVariant &value) {
  if (value.typeId() == QMetaType::QVariantMap) return {value};
  // A damaged reply can mix elements with bare texts; only the elements are kept.
  QVariantList elements;
  if (value.typeId() == QMetaType::QVariantList) {
    for (const QVariant &entry : value.toList()) {
      if (entry.typeId() == QMetaType::QVariantMap) elements.append(entry);
    }
  }
  return elements;
}

std::unique_ptr<HVNRESTResponse> FlickrRESTProxy::post(const QString &method,
                                                       const RESTParameters &parameters,
                                                       QVariantMap *error) {
  setURL(mSettings.restEndpoint());
  auto response = performPostCall(method, parameters);
  writeError(error, response.get());
  if (response && response->error()) {
    HVLogWithPrefix(LogCategory::RESTCall, "Flickr %s failed: code %d", qPrintable(method),
                    response->errorCode());
  }
  return response;
}

std::optional<QString> FlickrRESTProxy::getFrob() {
  setURL(mSettings.restEndpoint());
  const auto response = performGetCall(QStringLiteral("flickr.auth.getFrob"), {});
  if (!response || response->error()) return std::nullopt;
  const QString frob = response->stringForTag(QStringLiteral("frob"));
  if (frob.isEmpty()) return std::nullopt;
  return frob;
}

std::optional<QString> FlickrRESTProxy::getAuthTokenFromFrob(const QString &frob) {
  const auto response =
      post(QStringLiteral("flickr.auth.getToken"), {{QStringLiteral("frob"), frob}});
  if (!response || response->error()) return std::nullopt;
  const QString token =
      childrenOf(response->valueForTag(QStringLiteral("auth")), QStringLiteral("auth"))
          .value(QStringLiteral("token"))
          .toString();
  if (token.isEmpty()) return std::nullopt;
  return token;
}

bool FlickrRESTProxy::checkToken(const QString &token, QVariantMap *error) {
  const auto response =
      post(QStringLiteral("flickr.auth.checkToken"), {{kAuthToken, token}}, error);
  if (!response || response->error()) return false;
  return !childrenOf(response->valueForTag(QStringLiteral("auth")), QStringLiteral("auth"))
              .value(QStringLiteral("token"))
              .toString()
              .isEmpty();
}

std::optional<QString> FlickrRESTProxy::usernameFromToken(const QString &token) {
  const auto response = post(QStringLiteral("flickr.auth.checkToken"), {{kAuthToken, token}});
  if (!response || response->error()) return std::nullopt;
  const QVariantMap auth =
      childrenOf(response->valueForTag(QStringLiteral("auth")), QStringLiteral("auth"));
  const QString name =
      auth.value(QStringLiteral("user")).toMap().value(QStringLiteral("username")).toString();
  if (name.isEmpty()) return std::nullopt;
  return name;
}

QUrl FlickrRESTProxy::authorizationURLForFrob(const QString &frob, bool useFresh) const {
  RESTParameters parameters{{kApiKey, mSettings.apiKey},
                            {QStringLiteral("perms"), QStringLiteral("delete")},
                            {QStringLiteral("frob"), frob}};
  for (const auto &[name, value] : generatedParameters(parameters)) parameters.set(name, value);
  return QUrl(mSettings.authorizationPage(useFresh) + generateURLParameters(parameters));
}

std::optional<QString> FlickrRESTProxy::uploadData(const QByteArray &data, const QString &title,
                                                   const QString &description, bool isPublic,
                                                   bool isFriend, bool isFamily,
                                                   const QString &token, ProgressObserver *observer,
                                                   const QVariant &progressId, QVariantMap *error) {
  const qint64 total = data.size();
  std::optional<VeskProgressAdapter> adapter;
  if (observer != nullptr) {
    // A share cancelled before its first byte sends nothing.
    if (!observer->updateProgress(5, 0, total, progressId)) {
      if (error != nullptr) *error = RESTError::requestFailed().dictionary();
      return std::nullopt;
    }
    adapter.emplace(*observer, progressId, total);
  }
  setURL(mSettings.uploadEndpoint());
  // The upload endpoint is addressed by its URL: no method name.
  const auto response =
      performPostCall(QString(),
                      {{kAuthToken, token},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("photo"), data},
                       {QStringLiteral("content_type"), QStringLiteral("2")},
                       {QStringLiteral("is_public"), flag(isPublic)},
                       {QStringLiteral("is_friend"), flag(isFriend)},
                       {QStringLiteral("is_family"), flag(isFamily)},
                       {QStringLiteral("description"), description}},
                      {}, RESTScheme::Plain, adapter ? &*adapter : nullptr, progressId);
  writeError(error, response.get());
  if (!response || response->error()) return std::nullopt;
  const QString photoId = response->stringForTag(QStringLiteral("photoid"));
  if (photoId.isEmpty()) {
    if (error != nullptr) *error = RESTError::serverRuntimeError().dictionary();
    return std::nullopt;
  }
  return photoId;
}

std::optional<QVariantMap> FlickrRESTProxy::infoForPhoto(const QString &photoId,
                                                         const QString &token, QVariantMap *error) {
  const auto response = post(QStringLiteral("flickr.photos.getInfo"),
                             {{kAuthToken, token}, {kPhotoId, photoId}}, error);
  if (!response || response->error()) return std::nullopt;
  const QVariant photo = response->valueForTag(QStringLiteral("photo"));
  if (photo.typeId() != QMetaType::QVariantMap) return std::nullopt;
  return photo.toMap();
}

std::optional<QString> FlickrRESTProxy::photoPageURLFromPhotoInfo(const QVariantMap &photoInfo) {
  const QVariantMap photo = childrenOf(photoInfo, QStringLiteral("photo"));
  const QVariantMap urls = childrenOf(photo.value(QStringLiteral("urls")), QStringLiteral("urls"));
  for (const QVariant &entry : asList(urls.value(QStringLiteral("url")))) {
    const QVariantMap url = entry.toMap();
    if (url.value(QStringLiteral("type")).toString() != QLatin1String("photopage")) continue;
    const QString text = url.value(QStringLiteral("url")).toString();
    if (!text.isEmpty()) return text;
  }
  return std::nullopt;
}

std::optional<QString> FlickrRESTProxy::photoPageURLForPhoto(const QString &photoId,
                                                             const QString &token,
                                                             QVariantMap *error) {
  const std::optional<QVariantMap> info = infoForPhoto(photoId, token, error);
  if (!info) return std::nullopt;
  return photoPageURLFromPhotoInfo(*info);
}

bool FlickrRESTProxy::deletePhoto(const QString &photoId, const QString &token,
                                  QVariantMap *error) {
  const auto response = post(QStringLiteral("flickr.photos.delete"),
                             {{kAuthToken, token}, {kPhotoId, photoId}}, error);
  return response && !response->error();
}

QVariantList FlickrRESTProxy::listOfPhotoSets(const QString &token) {
  const auto response = post(QStringLiteral("flickr.photosets.getList"), {{kAuthToken, token}});
  if (!response || response->error()) return {};
  const QVariantMap sets =
      childrenOf(response->valueForTag(QStringLiteral("photosets")), QStringLiteral("photosets"));
  return asList(sets.value(QStringLiteral("photoset")));
}

std::optional<QString> FlickrRESTProxy::photoSetIdForPhotoSetTitled(const QString &title,
                                                                    const QString &token) {
  for (const QVariant &entry : listOfPhotoSets(token)) {
    const QVariantMap set = entry.toMap();
    const QString setTitle =
        childrenOf(set, QStringLiteral("photoset")).value(QStringLiteral("title")).toString();
    if (setTitle == title) {
      const QString id = set.value(QStringLiteral("id")).toString();
      if (!id.isEmpty()) return id;
    }
  }
  return std::nullopt;
}

std::optional<QString> FlickrRESTProxy::createPhotoSetWithTitle(const QString &title,
                                                                const QString &description,
                                                                const QString &primaryPhotoId,
                                                                const QString &token) {
  const auto response = post(QStringLiteral("flickr.photosets.create"),
                             {{QStringLiteral("title"), title},
                              {QStringLiteral("description"), description},
                              {QStringLiteral("primary_photo_id"), primaryPhotoId},
                              {kAuthToken, token}});
  if (!response || response->error()) return std::nullopt;
  // The service answers <photoset id="..." url="..."/>: the new set's id is the element's.
  const QString id = response->valueForTag(QStringLiteral("photoset"))
                         .toMap()
                         .value(QStringLiteral("id"))
                         .toString();
  if (id.isEmpty()) return std::nullopt;
  return id;
}

bool FlickrRESTProxy::addPhotoToPhotoSet(const QString &photoId, const QString &photoSetId,
                                         const QString &token) {
  const auto response =
      post(QStringLiteral("flickr.photosets.addPhoto"),
           {{kAuthToken, token}, {kPhotoId, photoId}, {QStringLiteral("photoset_id"), photoSetId}});
  return response && !response->error();
}

bool FlickrRESTProxy::addTags(const QString &tags, const QString &photoId, const QString &token) {
  const auto response =
      post(QStringLiteral("flickr.photos.addTags"),
           {{kAuthToken, token}, {kPhotoId, photoId}, {QStringLiteral("tags"), tags}});
  return response && !response->error();
}

QVariantList FlickrRESTProxy::getSizesOfPhoto(const QString &photoId, const QString &token) {
  const auto response =
      post(QStringLiteral("flickr.photos.getSizes"), {{kAuthToken, token}, {kPhotoId, photoId}});
  if (!response || response->error()) return {};
  const QVariantMap sizes =
      childrenOf(response->valueForTag(QStringLiteral("sizes")), QStringLiteral("sizes"));
  return asList(sizes.value(QStringLiteral("size")));
}

}  // namespace vesk
