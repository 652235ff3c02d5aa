#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

#include "destinations/photobucket/PBRESTServer.h"
#include "destinations/photobucket/PhotoBucketMedia.h"

namespace vesk {

class ProgressObserver;

// The operations the Photobucket destination asks of the service: the two-step sign-in, album
// creation, upload, the existence check and the delete. Synchronous on the calling thread; one
// thread at a time (the requests share the server's user and method).
class PBConnection {
 public:
  // What a reply's error code means to the caller.
  enum class ResultClass {
    Success = 0,
    AuthorizationNeeded = 1,  // 5, 6, 7, 8, 13: sign in again
    Failure = 2,              // anything else, the transport codes too
    AlbumMissing = 3,         // 107: create the album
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
  ResultClass uploadMedia(PhotoBucketMedia &media, const QByteArray &data, const QString &albumName,
                          const PBUser &user, ProgressObserver *observer,
                          const QVariant &progressId);
  // The error code of looking the media up: 0 when it exists; nothing without a URL.
  std::optional<int> mediaStatus(const QString &mediaURL, const PBUser &user);
  ResultClass deleteMedia(const PhotoBucketMedia &media, const PBUser &user);

  static ResultClass parseErrorCode(int code);
  // 2 to 49 characters, each a letter, a digit, a space, "-" or "_".
  static bool validateAlbumName(const QString &name);

 private:
  QString userURL(const PBUser &user, const QString &path) const;

  std::unique_ptr<PBRESTServer> mServer;
};

}  // namespace vesk
