#pragma once

#include <QVariantMap>

#include "core/CaptureInfo.h"

namespace vesk {

// What the sharing core asks of the application controller when shares and deletes end. The
// share monitor and the usage-data sender call it; the controller implements it.
class ShareManagerObserver {
 public:
  virtual ~ShareManagerObserver() = default;

  // GUI thread: a share succeeded; record the result, update the history, show the toast.
  virtual void shareCompleted(const CaptureInfo::Ptr &capture) = 0;
  // Any thread: runs shareCompleted() on the GUI thread and waits for it.
  virtual void shareCompletedMainThread(const CaptureInfo::Ptr &capture) = 0;
  // GUI thread: a share ended without success; the history keeps the record as the share left it
  // (a failed post no longer names the hosted copy it removed).
  virtual void shareFailed(const CaptureInfo::Ptr &capture) = 0;
  // GUI thread: the capture was deleted at its destination; remove it from the history.
  virtual void deleteItemWithCapture(const CaptureInfo::Ptr &capture) = 0;
  // Any thread: runs deleteItemWithCapture() on the GUI thread and waits for it.
  virtual void deleteItemWithCaptureInfoMainThread(const CaptureInfo::Ptr &capture) = 0;
  // GUI thread: hides the more ball while a share runs; true when it was showing.
  virtual bool hideMoreBallIfOut() = 0;
  // GUI thread: shows the more ball again after hideMoreBallIfOut().
  virtual void reshowMoreBall() = 0;
  // Any thread: the proxy credentials the user gave ("kCFHTTPAuthenticationUsername",
  // "kCFHTTPAuthenticationPassword"); empty when none.
  virtual QVariantMap proxyCredentials() = 0;
};

}  // namespace vesk
