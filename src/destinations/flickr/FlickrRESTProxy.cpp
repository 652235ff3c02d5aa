/*
 * Wraps the Flickr REST API in typed calls that each return a value or a ServiceCallFailure. The
 * constructor configures the signed server once with the API key, the secret, the signature's
 * parameter name and an api_key parameter common to every call; each call then sets the URL again
 * before sending, since uploads point the server at a different endpoint. Replies pass through
 * replyOf, which turns a missing or failed response into a failure, and requiredText, which
 * rejects replies lacking the expected field. Authorisation goes getFrob, then
 * authorizationURLForFrob, then getAuthTokenFromFrob; the other calls take the resulting token as
 * auth_token.
 */
#include "destinations/flickr/FlickrRESTProxy.h"

#include <algorithm>
#include <functional>

#include "log/HVLog.h"
#include "net/HVNRESTCall.h"
#include "net/HVNRESTString.h"
#include "net/HVNRESTXML.h"
#include "sharing/VeskProgressAdapter.h"

namespace vesk {

namespace {

const QString kApiKey = QStringLiteral("api_key");
const QString kAuthToken = QStringLiteral("auth_token");
const QString kPhotoId = QStringLiteral("photo_id");
// The name under which the request signature is sent.
const QString kSignatureName = QStringLiteral("api_sig");

// The reply, or how the call failed: no request, the call layer's code or the service's own.
FlickrResult<std::unique_ptr<HVNRESTResponse>> replyOf(std::unique_ptr<HVNRESTResponse> response) {
  // A null response means no request was made; it and an error response both become failures, and
  // ServiceCallFailure::of receives the null pointer in the first case.
  if (!response || response->error()) return std::unexpected(ServiceCallFailure::of(response.get()));
  return response;
}

// A text the reply must hold: a reply without it is unusable.
FlickrResult<QString> requiredText(const QString &text, const HVNRESTResponse &reply) {
  // An empty text counts as missing, so a reply with an empty frob, token, username or photo id
  // fails as unusable instead of being passed on.
  if (text.isEmpty()) return std::unexpected(ServiceCallFailure::unusableReply(&reply));
  return text;
}

// The token of an `auth` element.
QString authToken(const HVNRESTResponse &reply) {
  // The reply's auth element is unwrapped and its token child read; when the token is absent the
  // result is an empty string, which the callers hand to requiredText.
  return HVNRESTXML::childrenOf(reply.valueForTag(QStringLiteral("auth")),
                                     QStringLiteral("auth"))
      .value(QStringLiteral("token"))
      .toString();
}

// The call's answer without a value.
FlickrResult<void> doneOf(const FlickrResult<std::unique_ptr<HVNRESTResponse>> &reply) {
  // Keeps the failure and drops the reply, for calls whose success is just the absence of an
  // error.
  if (!reply) return std::unexpected(reply.error());
  return {};
}

// Boolean parameters go out as the text 1 or 0.
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

FlickrRESTProxy::FlickrRESTProxy(const FlickrServiceSettings &settings)
    : HVNRESTSignedServer(settings.restEndpoint()), mSettings(settings) {
  setApiKey(settings.apiKey);
  setSecretKey(settings.secretKey);
  setSignatureName(kSignatureName);
  // api_key joins every call's parameters without each call having to list it.
  setCommonParameters({{kApiKey, settings.apiKey}});
  setCACertificatesFile(settings.caCertificatesFile);
}

QString FlickrRESTProxy::hashSignature(const QString &text) const {
  // The signature's digest is the MD5 hash of the text passed in.
  return HVNRESTString::md5HashedString(text);
}

// Returns the value's text unchanged, with no percent-encoding applied.
QString FlickrRESTProxy::urlEncoding(const QVariant &value) const { return value.toString(); }

FlickrResult<std::unique_ptr<HVNRESTResponse>> FlickrRESTProxy::post(
    const QString &method, const RESTParameters &parameters) {
  // Set on every call, because uploadData points the server at the upload endpoint instead.
  setURL(mSettings.restEndpoint());
  auto response = performPostCall(method, parameters);
  // Only a response that came back with an error is logged here; a null response is turned into a
  // failure by replyOf without a log line.
  if (response && response->error()) {
    HVLogWithPrefix(LogCategory::RESTCall, "Flickr %s failed: code %d", qPrintable(method),
                    response->errorCode());
  }
  return replyOf(std::move(response));
}

FlickrResult<QString> FlickrRESTProxy::getFrob() {
  setURL(mSettings.restEndpoint());
  // Unlike the other methods this one is sent as a GET, with no parameters beyond the common ones.
  const auto reply = replyOf(performGetCall(QStringLiteral("flickr.auth.getFrob"), {}));
  if (!reply) return std::unexpected(reply.error());
  return requiredText((*reply)->stringForTag(QStringLiteral("frob")), **reply);
}

FlickrResult<QString> FlickrRESTProxy::getAuthTokenFromFrob(const QString &frob) {
  // Exchanges the frob for the account's token once the user has approved it on the authorisation
  // page.
  const auto reply = post(QStringLiteral("flickr.auth.getToken"), {{QStringLiteral("frob"), frob}});
  if (!reply) return std::unexpected(reply.error());
  return requiredText(authToken(**reply), **reply);
}

FlickrResult<void> FlickrRESTProxy::checkToken(const QString &token) {
  const auto reply = post(QStringLiteral("flickr.auth.checkToken"), {{kAuthToken, token}});
  if (!reply) return std::unexpected(reply.error());
  // Only the presence of a token in the reply is checked; its value is not compared with the one
  // sent.
  if (const auto checked = requiredText(authToken(**reply), **reply); !checked)
    return std::unexpected(checked.error());
  return {};
}

FlickrResult<QString> FlickrRESTProxy::usernameFromToken(const QString &token) {
  // The same service method as checkToken, read here for the user's name instead of the token.
  const auto reply = post(QStringLiteral("flickr.auth.checkToken"), {{kAuthToken, token}});
  if (!reply) return std::unexpected(reply.error());
  const QVariantMap auth =
      HVNRESTXML::childrenOf((*reply)->valueForTag(QStringLiteral("auth")), QStringLiteral("auth"));
  // The username sits under auth, then user; an empty or missing one makes the reply unusable.
  return requiredText(
      auth.value(QStringLiteral("user")).toMap().value(QStringLiteral("username")).toString(),
      **reply);
}

QUrl FlickrRESTProxy::authorizationURLForFrob(const QString &frob, bool useFresh) const {
  // perms asks for delete rights, which covers deletePhoto as well as uploads and set changes.
  RESTParameters parameters{{kApiKey, mSettings.apiKey},
                            {QStringLiteral("perms"), QStringLiteral("delete")},
                            {QStringLiteral("frob"), frob}};
  // generatedParameters supplies the signing parameters and set adds or overwrites them, so the
  // URL carries the same signature a sent call would.
  for (const auto &[name, value] : generatedParameters(parameters)) parameters.set(name, value);
  // The encoded parameters are appended directly to the authorisation page's address, which is
  // chosen by useFresh.
  return QUrl(mSettings.authorizationPage(useFresh) + generateURLParameters(parameters));
}

FlickrResult<QString> FlickrRESTProxy::uploadData(const FlickrPhotoUpload &upload) {
  // The upload's size in bytes, the total against which progress is reported.
  const qint64 total = upload.data.size();
  std::optional<VeskProgressAdapter> adapter;
  if (upload.observer != nullptr) {
    // A share cancelled before its first byte sends nothing.
    if (!upload.observer->updateProgress(5, 0, total, upload.progressId))
      return std::unexpected(ServiceCallFailure::of(nullptr));
    // The adapter, built from the observer, the progress id and the total, is handed to the post
    // below; without an observer none is passed.
    adapter.emplace(*upload.observer, upload.progressId, total);
  }
  setURL(mSettings.uploadEndpoint());
  RESTCallOptions options;
  // The reply to an upload may take longer than to other calls, so it gets its own timeout,
  // kUploadReplySeconds.
  options.timeOutSeconds = kUploadReplySeconds;
  // The upload endpoint is addressed by its URL: no method name.
  const auto reply = replyOf(performPostCall(QString(),
                                             {{kAuthToken, upload.token},
                                              {QStringLiteral("title"), upload.title},
                                              {QStringLiteral("photo"), upload.data},
                                              {QStringLiteral("content_type"), QStringLiteral("2")},
                                              {QStringLiteral("is_public"), flag(upload.isPublic)},
                                              {QStringLiteral("is_friend"), flag(upload.isFriend)},
                                              {QStringLiteral("is_family"), flag(upload.isFamily)},
                                              {QStringLiteral("description"), upload.description}},
                                             options, RESTScheme::Plain,
                                             adapter ? &*adapter : nullptr, upload.progressId));
  // The service answers with the new photo's id under photoid; an empty one fails as unusable.
  if (!reply) return std::unexpected(reply.error());
  return requiredText((*reply)->stringForTag(QStringLiteral("photoid")), **reply);
}

FlickrResult<QStringList> FlickrRESTProxy::photosTitledUploadedSince(const QString &title,
                                                                    const QDateTime &since,
                                                                    const QString &token) {
  // Asks for the account's own photos uploaded at or after since, newest first, with upload dates,
  // up to 500 in a single page; only that one page is read.
  const auto reply = post(QStringLiteral("flickr.photos.search"),
                          {{kAuthToken, token},
                           {QStringLiteral("user_id"), QStringLiteral("me")},
                           {QStringLiteral("min_upload_date"),
                            QString::number(since.toSecsSinceEpoch())},
                           {QStringLiteral("extras"), QStringLiteral("date_upload")},
                           {QStringLiteral("sort"), QStringLiteral("date-posted-desc")},
                           {QStringLiteral("per_page"), QStringLiteral("500")}});
  if (!reply) return std::unexpected(reply.error());
  const QVariantMap photos =
      HVNRESTXML::childrenOf((*reply)->valueForTag(QStringLiteral("photos")), QStringLiteral("photos"));
  std::vector<std::pair<qint64, QString>> found;
  for (const QVariant &entry : HVNRESTXML::elements(photos.value(QStringLiteral("photo")))) {
    const QVariantMap photo = entry.toMap();
    const QString id = photo.value(QStringLiteral("id")).toString();
    const qint64 uploaded = photo.value(QStringLiteral("dateupload")).toString().toLongLong();
    // The title is matched here, exactly, because the search sends none; entries without an id or
    // uploaded before since are dropped as well.
    if (id.isEmpty() || photo.value(QStringLiteral("title")).toString() != title ||
        uploaded < since.toSecsSinceEpoch())
      continue;
    found.emplace_back(uploaded, id);
  }
  // Newest first, whatever order the reply kept.
  std::ranges::stable_sort(found, std::greater<>{}, &std::pair<qint64, QString>::first);
  // Example: (200, "a") and (300, "b") come out as b, a; entries with equal times keep the reply's
  // order, as the sort is stable.
  QStringList ids;
  for (const auto &[uploaded, id] : found) ids.append(id);
  return ids;
}

FlickrResult<QVariantMap> FlickrRESTProxy::infoForPhoto(const QString &photoId,
                                                        const QString &token) {
  const auto reply =
      post(QStringLiteral("flickr.photos.getInfo"), {{kAuthToken, token}, {kPhotoId, photoId}});
  if (!reply) return std::unexpected(reply.error());
  const QVariant photo = (*reply)->valueForTag(QStringLiteral("photo"));
  // Anything but a map under photo, such as a missing element or plain text, fails as unusable.
  if (photo.typeId() != QMetaType::QVariantMap)
    return std::unexpected(ServiceCallFailure::unusableReply(reply->get()));
  return photo.toMap();
}

std::optional<QString> FlickrRESTProxy::photoPageURLFromPhotoInfo(const QVariantMap &photoInfo) {
  // Returns the address of the first url entry of type photopage that is not empty; with none, the
  // result is nullopt.
  const QVariantMap photo = HVNRESTXML::childrenOf(photoInfo, QStringLiteral("photo"));
  const QVariantMap urls = HVNRESTXML::childrenOf(photo.value(QStringLiteral("urls")), QStringLiteral("urls"));
  for (const QVariant &entry : HVNRESTXML::elements(urls.value(QStringLiteral("url")))) {
    const QVariantMap url = entry.toMap();
    if (url.value(QStringLiteral("type")).toString() != QLatin1String("photopage")) continue;
    const QString text = url.value(QStringLiteral("url")).toString();
    if (!text.isEmpty()) return text;
  }
  return std::nullopt;
}

FlickrResult<QString> FlickrRESTProxy::photoPageURLForPhoto(const QString &photoId,
                                                            const QString &token) {
  const FlickrResult<QVariantMap> info = infoForPhoto(photoId, token);
  if (!info) return std::unexpected(info.error());
  const std::optional<QString> page = photoPageURLFromPhotoInfo(*info);
  // The info call itself succeeded, so the failure carries no reply: the info simply held no photo
  // page.
  if (!page) return std::unexpected(ServiceCallFailure::unusableReply());
  return *page;
}

FlickrResult<void> FlickrRESTProxy::deletePhoto(const QString &photoId, const QString &token) {
  // Success is only the absence of an error; the reply's content is not read.
  return doneOf(
      post(QStringLiteral("flickr.photos.delete"), {{kAuthToken, token}, {kPhotoId, photoId}}));
}

FlickrResult<QVariantList> FlickrRESTProxy::listOfPhotoSets(const QString &token) {
  const auto reply = post(QStringLiteral("flickr.photosets.getList"), {{kAuthToken, token}});
  if (!reply) return std::unexpected(reply.error());
  const QVariantMap sets = HVNRESTXML::childrenOf((*reply)->valueForTag(QStringLiteral("photosets")),
                                      QStringLiteral("photosets"));
  // The set entries are returned as they stand; photoSetIdForPhotoSetTitled reads their titles and
  // ids.
  return HVNRESTXML::elements(sets.value(QStringLiteral("photoset")));
}

FlickrResult<std::optional<QString>> FlickrRESTProxy::photoSetIdForPhotoSetTitled(
    const QString &title, const QString &token) {
  const FlickrResult<QVariantList> sets = listOfPhotoSets(token);
  if (!sets) return std::unexpected(sets.error());
  // The first set with an exactly matching title and a non-empty id wins; no match is a success
  // holding nullopt, kept apart from a failed call.
  for (const QVariant &entry : *sets) {
    const QVariantMap set = entry.toMap();
    const QString setTitle =
        HVNRESTXML::childrenOf(set, QStringLiteral("photoset")).value(QStringLiteral("title")).toString();
    const QString id = set.value(QStringLiteral("id")).toString();
    if (setTitle == title && !id.isEmpty()) return id;
  }
  return std::nullopt;
}

FlickrResult<QString> FlickrRESTProxy::createPhotoSetWithTitle(const QString &title,
                                                               const QString &description,
                                                               const QString &primaryPhotoId,
                                                               const QString &token) {
  // The new set is created around primaryPhotoId, so a photo must already be uploaded before a set
  // can exist to hold it.
  const auto reply = post(QStringLiteral("flickr.photosets.create"),
                          {{QStringLiteral("title"), title},
                           {QStringLiteral("description"), description},
                           {QStringLiteral("primary_photo_id"), primaryPhotoId},
                           {kAuthToken, token}});
  if (!reply) return std::unexpected(reply.error());
  // The service answers <photoset id="..." url="..."/>: the new set's id is the element's.
  return requiredText(
      (*reply)->valueForTag(QStringLiteral("photoset")).toMap().value(QStringLiteral("id")).toString(),
      **reply);
}

FlickrResult<void> FlickrRESTProxy::addPhotoToPhotoSet(const QString &photoId,
                                                       const QString &photoSetId,
                                                       const QString &token) {
  // Success is only the absence of an error.
  return doneOf(post(
      QStringLiteral("flickr.photosets.addPhoto"),
      {{kAuthToken, token}, {kPhotoId, photoId}, {QStringLiteral("photoset_id"), photoSetId}}));
}

FlickrResult<void> FlickrRESTProxy::addTags(const QString &tags, const QString &photoId,
                                            const QString &token) {
  // The tags text is sent as given, in one parameter.
  return doneOf(post(QStringLiteral("flickr.photos.addTags"),
                     {{kAuthToken, token}, {kPhotoId, photoId}, {QStringLiteral("tags"), tags}}));
}

FlickrResult<QVariantList> FlickrRESTProxy::getSizesOfPhoto(const QString &photoId,
                                                            const QString &token) {
  const auto reply =
      post(QStringLiteral("flickr.photos.getSizes"), {{kAuthToken, token}, {kPhotoId, photoId}});
  if (!reply) return std::unexpected(reply.error());
  const QVariantMap sizes =
      HVNRESTXML::childrenOf((*reply)->valueForTag(QStringLiteral("sizes")), QStringLiteral("sizes"));
  // Each size entry is returned as it stands, without any filtering or ordering.
  return HVNRESTXML::elements(sizes.value(QStringLiteral("size")));
}

}  // namespace vesk
