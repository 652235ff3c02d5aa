#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <array>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "destinations/photobucket/PBRESTServer.h"
#include "destinations/photobucket/PhotoBucketMedia.h"
#include "destinations/web/ServiceCallFailure.h"

namespace vesk {

class ProgressObserver;

// The codes of Photobucket's own errors the destination acts on.
namespace PhotoBucketErrorCode {
// The user's authorisation is missing or no longer valid: sign in again.
inline constexpr std::array kAuthorizationRefused{5, 6, 7, 8, 13};
inline constexpr int kAlbumNotFound = 107;
}  // namespace PhotoBucketErrorCode

// The answer of one Photobucket request: done, or how it failed (the service's error code, or the
// call layer's for a transfer that ended early, with the HTTP status).
using PBResult = std::expected<void, ServiceCallFailure>;

// The operations the Photobucket destination asks of the service: the two-step sign-in, album
// creation, upload, the existence check and the delete. Synchronous on the calling thread; one
// thread at a time (the requests share the server's user and method).
class PBConnection {
 public:
  // What a reply's error code means to the caller.
  enum class ResultClass {
    Success = 0,
    AuthorizationNeeded = 1,  // PhotoBucketErrorCode::kAuthorizationRefused: sign in again
    Failure = 2,              // anything else, the transport codes too
    AlbumMissing = 3,         // PhotoBucketErrorCode::kAlbumNotFound: create the album
  };

  explicit PBConnection(
      const PhotoBucketServiceSettings &settings = PhotoBucketServiceSettings::current());

  PBRESTServer &server() { return *mServer; }

  // The page where the user approves Vesk, or nothing.
  std::optional<QString> loginStep1();
  // The signed-in user (state 2, or 1 when the service withheld part of the account), or nothing
  // when the service refused.
  std::optional<PBUser> loginStep2();

  // Creates the album under the server's current user; false without a request for a name
  // validateAlbumName() refuses or a user not signed in.
  bool createAlbum(const QString &albumName);
  // Uploads to the user's album; on success the media's url and browseUrl are set.
  PBResult uploadMedia(PhotoBucketMedia &media, const QByteArray &data, const QString &albumName,
                       const PBUser &user, ProgressObserver *observer, const QVariant &progressId);
  // Looks the media up: done when it exists. A missing URL makes no request and fails as a
  // request that got no reply.
  PBResult mediaExists(const QString &mediaURL, const PBUser &user);
  // The album's media titled exactly `title` that the service says were uploaded at `since` or
  // later, newest first (their url and browseUrl set).
  std::expected<std::vector<PhotoBucketMedia>, ServiceCallFailure> mediaTitledUploadedSince(
      const QString &albumName, const QString &title, const QDateTime &since, const PBUser &user);
  PBResult deleteMedia(const PhotoBucketMedia &media, const PBUser &user);

  static ResultClass parseErrorCode(int code);
  // The class of a request's answer.
  static ResultClass resultClassOf(const PBResult &result);
  // 2 to 49 characters, each a letter, a digit, a space, "-" or "_".
  static bool validateAlbumName(const QString &name);

 private:
  QString userURL(const PBUser &user, const QString &path) const;

  std::unique_ptr<PBRESTServer> mServer;
};

}  // namespace vesk
