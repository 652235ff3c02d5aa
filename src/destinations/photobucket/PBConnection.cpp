/*
 * Carries out the Photobucket destination's service operations over one PBRESTServer, building
 * each request's URL from the settings and a user's subdomain and reading the parsed reply. The
 * server holds the current user, whose login state and token go into every signed request. Sign-in
 * is loginStep1 then loginStep2, which move that user from state 1 to state 2. Upload and delete
 * switch the server to the user they are given and leave it there, while mediaExists and
 * mediaTitledUploadedSince put the previous user back after their request. Failures come back as a
 * ServiceCallFailure built from the response, and parseErrorCode sorts the service's codes into
 * the classes callers act on.
 */
#include "destinations/photobucket/PBConnection.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "log/HVLog.h"
#include "net/HVNRESTXML.h"
#include "net/HVNRESTString.h"
#include "sharing/VeskProgressAdapter.h"

namespace vesk {

namespace {

// Encodes a piece that goes into the URL path; form values are passed as typed.
QString encoded(const QString &text) { return HVNRESTString::stringByHVNUrlEncoding(text); }

}  // namespace

PBConnection::PBConnection(const PhotoBucketServiceSettings &settings)
    : mServer(std::make_unique<PBRESTServer>(settings)) {}

// The user's subdomain takes the place that apiHost takes in the sign-in URLs, so album and media
// calls go to the user's own host.
QString PBConnection::userURL(const PBUser &user, const QString &path) const {
  return mServer->settings().serverURL(user.userSubdomain, path);
}

std::optional<QString> PBConnection::loginStep1() {
  const PhotoBucketServiceSettings &settings = mServer->settings();
  return mServer->makeLoginRequest(settings.serverURL(settings.apiHost, "/login/request"));
}

std::optional<PBUser> PBConnection::loginStep2() {
  const PhotoBucketServiceSettings &settings = mServer->settings();
  const auto response =
      mServer->makeSecondLoginRequest(settings.serverURL(settings.apiHost, "/login/access"));
  // A reply without an error that lacks one of the five account fields leaves the user at state 1,
  // and that user is still returned.
  if (response->error() || !mServer->user()) return std::nullopt;
  return mServer->user();
}

bool PBConnection::validateAlbumName(const QString &name) {
  // Sizes count UTF-16 units, which equal characters here because only ASCII passes the test
  // below: "My Trip-2024" is accepted, "A" and "Été" are not.
  if (name.size() < 2 || name.size() > 49) return false;
  return std::ranges::all_of(name, [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ' ||
           u == '-' || u == '_';
  });
}

bool PBConnection::createAlbum(const QString &albumName) {
  const std::optional<PBUser> &user = mServer->user();
  // The name is checked before the user, and both are checked before any request is sent; only a
  // fully signed-in user (state 2) may create albums.
  if (!validateAlbumName(albumName) || !user || user->loginState != 2) return false;
  // The name goes in a form value as typed: encoding it here would name the album
  // "Holiday%202024".
  const auto response = mServer->makeRequest(
      PBRESTServer::Verb::Post, userURL(*user, QStringLiteral("/album/") + encoded(user->userName)),
      {{QStringLiteral("name"), albumName}});
  return !response->error();
}

PBResult PBConnection::uploadMedia(PhotoBucketMedia &media, const QByteArray &data,
                                   const QString &albumName, const PBUser &user,
                                   ProgressObserver *observer, const QVariant &progressId) {
  // The given user stays the server's user after this call, so later requests are signed with its
  // token.
  mServer->setUser(user);
  // The user name and the album, joined by "/", are encoded as one piece before "/upload" is
  // appended.
  const QString url = userURL(
      user, QStringLiteral("/album/") + encoded(user.userName + u'/' + albumName) + "/upload");
  RESTParameters parameters{{QStringLiteral("type"), media.type == PhotoBucketMedia::Type::Image
                                                         ? QStringLiteral("image")
                                                         : QStringLiteral("video")}};
  if (!media.name.isEmpty()) parameters.set(QStringLiteral("filename"), media.name);
  if (!media.title.isEmpty()) parameters.set(QStringLiteral("title"), media.title);
  if (!media.mediaDescription.isEmpty())
    parameters.set(QStringLiteral("description"), media.mediaDescription);
  parameters.set(QStringLiteral("uploadfile"), data);
  // The adapter is built only when someone observes progress, with the data's size as the total.
  std::optional<VeskProgressAdapter> adapter;
  if (observer != nullptr) adapter.emplace(*observer, progressId, data.size());
  const auto response =
      mServer->makeRequest(PBRESTServer::Verb::Post, url, parameters,
                           /*authReply=*/true, adapter ? &*adapter : nullptr, progressId);
  // On failure the media's url and browseUrl are left unchanged.
  if (response->error()) return std::unexpected(ServiceCallFailure::of(response.get()));
  // Missing url or browseurl values give empty QUrls, and the upload still counts as done.
  const QVariantMap content = response->dictionaryForTag(QStringLiteral("content"));
  media.url = QUrl(content.value(QStringLiteral("url")).toString());
  media.browseUrl = QUrl(content.value(QStringLiteral("browseurl")).toString());
  return {};
}

PBResult PBConnection::mediaExists(const QString &mediaURL, const PBUser &user) {
  if (mediaURL.isEmpty()) return std::unexpected(ServiceCallFailure::of(nullptr));
  // The server's user is saved and put back whatever the reply, so a lookup for another account
  // does not change who later requests sign as.
  const std::optional<PBUser> current = mServer->user();
  mServer->setUser(user);
  const auto response = mServer->makeRequest(
      PBRESTServer::Verb::Get, userURL(user, QStringLiteral("/media/") + encoded(mediaURL)), {});
  mServer->setUser(current);
  if (response->error()) return std::unexpected(ServiceCallFailure::of(response.get()));
  return {};
}

std::expected<std::vector<PhotoBucketMedia>, ServiceCallFailure>
PBConnection::mediaTitledUploadedSince(const QString &albumName, const QString &title,
                                       const QDateTime &since, const PBUser &user) {
  // As in mediaExists, the server's user is swapped only for this one request.
  const std::optional<PBUser> current = mServer->user();
  mServer->setUser(user);
  const auto response = mServer->makeRequest(
      PBRESTServer::Verb::Get,
      userURL(user, QStringLiteral("/album/") + encoded(user.userName + u'/' + albumName)), {});
  mServer->setUser(current);
  if (response->error()) return std::unexpected(ServiceCallFailure::of(response.get()));
  const QVariantMap album = HVNRESTXML::childrenOf(
      response->dictionaryForTag(QStringLiteral("content")).value(QStringLiteral("album")),
      QStringLiteral("album"));
  std::vector<std::pair<qint64, PhotoBucketMedia>> found;
  // Each media element carries its upload date among its attributes, and its title and URLs among
  // its children.
  for (const QVariant &entry : HVNRESTXML::elements(album.value(QStringLiteral("media")))) {
    const QVariantMap attributes = entry.toMap();
    const QVariantMap media = HVNRESTXML::childrenOf(entry, QStringLiteral("media"));
    // The date is read as seconds since the epoch. A missing or unreadable date reads as 0, so
    // that entry is skipped for any `since` after the epoch.
    const qint64 uploaded = attributes.value(QStringLiteral("uploaddate")).toString().toLongLong();
    if (media.value(QStringLiteral("title")).toString() != title ||
        uploaded < since.toSecsSinceEpoch())
      continue;
    PhotoBucketMedia match;
    match.title = title;
    match.url = QUrl(media.value(QStringLiteral("url")).toString());
    match.browseUrl = QUrl(media.value(QStringLiteral("browseurl")).toString());
    // Matches without a usable URL are dropped.
    if (match.url.isValid() && !match.url.isEmpty()) found.emplace_back(uploaded, match);
  }
  // Newest first; the sort is stable, so uploads at 300, 300 and 100 come out as the first 300,
  // the second 300, then 100.
  std::ranges::stable_sort(found, std::greater<>{},
                           &std::pair<qint64, PhotoBucketMedia>::first);
  std::vector<PhotoBucketMedia> media;
  for (auto &[uploaded, match] : found) media.push_back(std::move(match));
  return media;
}

PBResult PBConnection::deleteMedia(const PhotoBucketMedia &media, const PBUser &user) {
  // Like uploadMedia, this leaves the given user as the server's user.
  mServer->setUser(user);
  const auto response = mServer->makeRequest(
      PBRESTServer::Verb::Delete,
      userURL(user, QStringLiteral("/media/") + encoded(media.url.toString(QUrl::FullyEncoded))),
      {});
  if (response->error()) return std::unexpected(ServiceCallFailure::of(response.get()));
  return {};
}

PBConnection::ResultClass PBConnection::parseErrorCode(int code) {
  using namespace PhotoBucketErrorCode;
  // Code 107 gives AlbumMissing and 6 gives AuthorizationNeeded. The call layer's own codes, such
  // as RESTError::kServerError, fall through to Failure.
  if (code == 0) return ResultClass::Success;
  if (std::ranges::find(kAuthorizationRefused, code) != kAuthorizationRefused.end())
    return ResultClass::AuthorizationNeeded;
  if (code == kAlbumNotFound) return ResultClass::AlbumMissing;
  return ResultClass::Failure;
}

PBConnection::ResultClass PBConnection::resultClassOf(const PBResult &result) {
  return result ? ResultClass::Success : parseErrorCode(result.error().error.code);
}

}  // namespace vesk
