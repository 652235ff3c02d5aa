#pragma once

#include "core/CaptureInfo.h"

namespace vesk {

// What the sharing core asks of the application controller when shares and deletes end. The
// share monitor calls it; the controller implements it.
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
  // GUI thread: the user chose to remove from the history a capture whose delete at its
  // destination failed (the copy there stays).
  virtual void deleteItemWithCapture(const CaptureInfo::Ptr &capture) = 0;
  // Any thread: the capture was deleted at its destination; removes it from the history on the
  // GUI thread and waits for that.
  virtual void deleteItemWithCaptureInfoMainThread(const CaptureInfo::Ptr &capture) = 0;
};

}  // namespace vesk
