#pragma once

#include <QString>
#include <QStringList>
#include <expected>
#include <optional>

#include "sharing/ShareHandlerBase.h"

namespace vesk {

// The share of a destination whose compose sheet put the capture on the user's Hostora account
// and wrote a post that links it (Twitter's tweet, Facebook's wall post): the share publishes the
// post, and a delete removes the hosted copy (the post stays). A record without the hosted copy
// (shared again from the history after its copy was removed) fails at once, and a post that is
// not published takes the hosted copy with it, so none stays online while the history shows the
// capture as not shared. Nothing goes to the clipboard. Share thread and delete worker.
class HostedCopyPostHandler : public ShareHandlerBase {
 protected:
  // `service` names the destination in the log.
  explicit HostedCopyPostHandler(const char *service) : mService(service) {}

  // True for a profile of this destination.
  virtual bool takes(const Profile &profile) const = 0;
  // The Hostora auth code the profile keeps for its hosted copies (asked only when there is one).
  virtual QString hostoraAuthCode(Profile &profile) const = 0;
  // The keys of the capture's destination information that the sheet's upload wrote.
  virtual QStringList hostedCopyKeys() const;
  // Publishes the post of a capture whose record holds the hosted copy: the post's link, or why
  // it was not published. Share thread.
  virtual std::expected<QString, ShareError> publish(const CaptureInfo::Ptr &capture,
                                                     const Profile::Ptr &profile) = 0;
  // The last steps before the post goes out: the Internet is there, and from now on a Stop is
  // refused with `refusal` (a post that went out cannot be taken back). The failure otherwise.
  std::optional<ShareError> beginPublishing(const QString &refusal);

  // Removes the hosted copy (a sheet's the service would not delete, settled at the next start).
  std::expected<void, ShareError> removeRemoteCopy(const QVariantMap &identity,
                                                   const Profile::Ptr &profile,
                                                   std::stop_token stop) override;

 private:
  void share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  void deleteWithProfile(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;

  const char *mService;
};

}  // namespace vesk
