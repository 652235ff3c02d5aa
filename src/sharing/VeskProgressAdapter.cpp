/*
 * Forwards the byte counts of one upload to the share's ProgressObserver as percentages, and
 * remembers a cancel the observer asks for.
 */
#include "sharing/VeskProgressAdapter.h"

#include <utility>

namespace vesk {

VeskProgressAdapter::VeskProgressAdapter(ProgressObserver &observer, QVariant progressId,
                                         qint64 totalSize)
    : mObserver(observer), mProgressId(std::move(progressId)), mTotalSize(totalSize) {}

double VeskProgressAdapter::percentFor(qint64 bytes, qint64 totalSize) {
  // An empty upload counts as fully sent, which is the top of the 5-90 range.
  if (totalSize <= 0) return 90.0;  // nothing to send counts as sent
  return 5.0 + 85.0 * static_cast<double>(bytes) / static_cast<double>(totalSize);
}

bool VeskProgressAdapter::updateProgress(qint64 bytesUploaded, const QVariant &) {
  // Repeated counts and reports after the end are not forwarded, yet they still report the current
  // cancel state.
  if (mDone || bytesUploaded == mBytesUploaded) return !mCancelled;
  // Counts are clamped at the total. With a total of 1000, 1200 becomes 1000 (90 percent, done),
  // while 500 gives 5 + 42.5 = 47.5 percent.
  if (bytesUploaded >= mTotalSize) {
    bytesUploaded = mTotalSize;
    mDone = true;
  }
  mBytesUploaded = bytesUploaded;
  const bool goOn =
      mObserver.updateProgress(static_cast<float>(percentFor(bytesUploaded, mTotalSize)),
                               bytesUploaded, mTotalSize, mProgressId);
  // Once set, the cancel stays set; later reports keep returning false.
  if (!goOn) mCancelled = true;
  return !mCancelled;
}

}  // namespace vesk
