#pragma once

#include <QString>
#include <QVariantMap>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "destinations/flickr/FlickrProfile.h"
#include "destinations/flickr/FlickrRESTProxy.h"
#include "sharing/ProgressObserver.h"
#include "sharing/ShareHandlerBase.h"

namespace vesk {

// Shares still images to a Flickr account: uploads, files the photo into the profile's photo set,
// tags it and puts the photo page's link (or an embed code) on the clipboard; deletes the photo
// again. One instance per profile GUID; share() runs on the share thread, deleteWithProfile() on
// the delete worker, one at a time (the base sees to it). The authorisation window runs on the GUI
// thread while the worker waits.
class FlickrShareHandler2 : public ShareHandlerBase, public ProgressObserver {
 public:
  // Key of the capture's destination information: the photo's id.
  static inline const QString kPhotoId = QStringLiteral("photoId");
  // Keys of an authorisation's result.
  static inline const QString kFlickrToken = QStringLiteral("flickrToken");
  static inline const QString kFlickrAccount = QStringLiteral("flickrAccount");
  // The tag every upload carries, quoted so the service keeps the two words as one tag.
  static inline const QString kVeskTag = QStringLiteral("\"Holvane Vesk\"");

  FlickrShareHandler2();

  // A new proxy on the service the user defaults name.
  static std::unique_ptr<FlickrRESTProxy> flickrRestProxyFactory();

  // Runs the authorisation flow (the window on the GUI thread); {"flickrToken", "flickrAccount"},
  // or nothing when the user cancelled, `stop` ended it or no frob could be had. Call it from a
  // worker thread.
  static std::optional<QVariantMap> authorizeUsingFreshUser(bool useFresh,
                                                            std::stop_token stop = {});

  // True when the profile's token (in memory, else in the keyring) is accepted, or after a new
  // authorisation, whose token and account the profile then holds (the token also in the
  // keyring). A keyring that failed is an error, and so is a check that never reached the service.
  std::expected<bool, ShareError> validateToken(FlickrProfile &profile);

  bool updateProgress(float percent, qint64 bytesSent, qint64 totalSize,
                      const QVariant &progressId) override;

  // The markup that shows the photo's "Medium" size (else its last size) linking to its page;
  // every text it takes from the service is HTML-escaped.
  QString generateEmbedCode(const QString &token, const QString &photoId,
                            const QVariantMap &photoInfo, const QString &pageURL);

 protected:
  void share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  void deleteWithProfile(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  // The account's photos of the share's title uploaded since it began (kClockSlackSeconds
  // earlier), newest first.
  std::expected<std::vector<QVariantMap>, ShareError> findRemoteCopies(
      const ShareJournal::Entry &entry, const Profile::Ptr &profile, std::stop_token stop) override;
  std::expected<void, ShareError> removeRemoteCopy(const QVariantMap &identity,
                                                   const Profile::Ptr &profile,
                                                   std::stop_token stop) override;

 private:
  // Uploads the capture; the new photo's id. When the reply was lost after the photo's bytes
  // reached the service, the photo is looked up: found, the share goes on with it.
  std::expected<QString, ShareError> upload(const CaptureInfo::Ptr &capture,
                                            const std::shared_ptr<FlickrProfile> &profile);
  // A proxy for settling what a share left, stopped by `stop` only, with the profile's token
  // (in memory, else the keyring's); an error when there is none.
  std::expected<std::pair<std::unique_ptr<FlickrRESTProxy>, QString>, ShareError> settlingProxy(
      const Profile::Ptr &profile, std::stop_token stop);

  // Files the photo into the set of that title, creating the set when there is none. Failures
  // are ignored.
  void addPhotoToPhotoSet(const QString &photoId, const QString &setTitle, const QString &token);

  std::unique_ptr<FlickrRESTProxy> mFlickrRestProxy;
};

}  // namespace vesk
