#pragma once

#include <QVariant>
#include <QtGlobal>
#include <atomic>

#include "net/HVNRESTCallProgressObserver.h"
#include "sharing/ProgressObserver.h"

namespace vesk {

// Turns the byte counts of one upload into the 5-90 percent a destination reports, and carries
// the observer's cancel back to the REST call. Byte counts are 64-bit: captures pass 2 GB.
class VeskProgressAdapter : public HVNRESTCallProgressObserver {
 public:
  // `observer` must outlive the adapter (it is the share handler of the running upload).
  VeskProgressAdapter(ProgressObserver &observer, QVariant progressId, qint64 totalSize);

  // `progressId` is ignored: reports always carry the id given at construction.
  bool updateProgress(qint64 bytesUploaded, const QVariant &progressId = {}) override;
  bool cancelled() const { return mCancelled; }

  // 5 + 85 * bytes / total: the share of an upload between its set-up and its final reply.
  static double percentFor(qint64 bytes, qint64 totalSize);

 private:
  ProgressObserver &mObserver;
  QVariant mProgressId;
  qint64 mTotalSize = 0;
  qint64 mBytesUploaded = 0;
  bool mDone = false;
  std::atomic<bool> mCancelled = false;
};

}  // namespace vesk
