#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <mutex>
#include <vector>

#include "core/CaptureInfo.h"
#include "platform/NotificationCenter.h"
#include "sharing/Profile.h"
#include "sharing/ShareHandlerBase.h"
#include "support/Wait.h"

namespace vesk::test {

// Records the named notifications of the default centre, from whatever thread posts them, and
// waits for them while serving the GUI thread (share threads hand clipboard work to it).
class ShareNotificationRecorder {
 public:
  explicit ShareNotificationRecorder(const QStringList &names) {
    for (const QString &name : names)
      NotificationCenter::defaultCenter().addObserver(
          name,
          [this](const Notification &notification) {
            std::lock_guard lock(mMutex);
            mNotifications.push_back(notification);
          },
          nullptr, this);
  }
  ~ShareNotificationRecorder() { NotificationCenter::defaultCenter().removeOwner(this); }

  std::vector<Notification> notifications() const {
    std::lock_guard lock(mMutex);
    return mNotifications;
  }
  QStringList names() const {
    QStringList list;
    for (const Notification &notification : notifications()) list.append(notification.name);
    return list;
  }
  std::size_t count() const {
    std::lock_guard lock(mMutex);
    return mNotifications.size();
  }
  // Runs the GUI thread's events until `count` notifications arrived.
  bool waitForCount(std::size_t wanted) const {
    return waitUntil([&] { return count() >= wanted; });
  }

 private:
  mutable std::mutex mMutex;
  std::vector<Notification> mNotifications;
};

inline CaptureInfo::Ptr captureOf(const Notification &notification) {
  return notification.userInfo.value(ShareHandlerBase::kCaptureInfo).value<CaptureInfo::Ptr>();
}

inline Profile::Ptr profileOf(const Notification &notification) {
  return notification.userInfo.value(ShareHandlerBase::kProfile).value<Profile::Ptr>();
}

// The failure's dictionary form, as the user is shown it.
inline QVariantMap errorOf(const Notification &notification) {
  return notification.userInfo.value(ShareHandlerBase::kError).toMap();
}

// The failure itself; an Unknown error with the reason "absent" when the notification has none.
inline ShareError shareErrorOf(const Notification &notification) {
  const QVariant error = notification.userInfo.value(ShareHandlerBase::kShareError);
  if (error.canConvert<ShareError>()) return error.value<ShareError>();
  ShareError absent;
  absent.reason = QStringLiteral("absent");
  return absent;
}

}  // namespace vesk::test
