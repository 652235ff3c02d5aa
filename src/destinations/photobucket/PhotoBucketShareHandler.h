#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "destinations/photobucket/PBConnection.h"
#include "destinations/photobucket/PhotoBucketProfile.h"
#include "sharing/ProgressObserver.h"
#include "sharing/ShareHandlerBase.h"

namespace vesk {

// Shares still images to a Photobucket album: signs in (the authorisation window, on the GUI
// thread while the worker waits), uploads, makes a missing album once and puts the media page's
// link on the clipboard; deletes the media again. One instance per profile GUID; share() runs on
// the share thread, deleteWithProfile() on the delete worker, never both at once (the base sees to
// it), so the connection's requests never overlap.
class PhotoBucketShareHandler : public ShareHandlerBase, public ProgressObserver {
 public:
  // Key of the capture's destination information: the media file's URL.
  static inline const QString kImageURL = QStringLiteral("imageURL");
  static inline const QString kMediaDescription =
      QStringLiteral("Captured and shared with Vesk, by Holvane");

  PhotoBucketShareHandler();
  ~PhotoBucketShareHandler() override;

  // The sign-in flow; the signed-in user, or nothing when the user cancelled, `stop` ended it or
  // the service gave no sign-in page. Call it from a worker thread.
  static std::optional<PBUser> authorize(std::stop_token stop = {});

  PBConnection &getConnection();

  bool updateProgress(float percent, qint64 bytesSent, qint64 totalSize,
                      const QVariant &progressId) override;

 protected:
  void share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  void deleteWithProfile(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  std::expected<std::vector<QVariantMap>, ShareError> findRemoteCopies(
      const ShareJournal::Entry &entry, const Profile::Ptr &profile, std::stop_token stop) override;
  std::expected<void, ShareError> removeRemoteCopy(const QVariantMap &identity,
                                                   const Profile::Ptr &profile,
                                                   std::stop_token stop) override;

 private:
  // The media the upload of the running share left when its reply was lost; nothing when the
  // service has none of it, or several that could be.
  std::optional<PhotoBucketMedia> lostUpload(const Profile::Ptr &profile);
  // A connection for settling what a share left, stopped by `stop` only, and the profile's user
  // (its secrets from the keyring); an error when the profile has none.
  static std::expected<std::pair<std::unique_ptr<PBConnection>, PBUser>, ShareError>
  settlingConnection(const Profile::Ptr &profile, std::stop_token stop);
  // The album's media of the entry's title since it began, on a connection stopped by `stop`.
  std::expected<std::vector<PhotoBucketMedia>, ShareError> mediaOf(
      const ShareJournal::Entry &entry, const Profile::Ptr &profile, std::stop_token stop);

  std::unique_ptr<PBConnection> mConnection;
};

}  // namespace vesk
