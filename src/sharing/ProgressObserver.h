#pragma once

#include <QVariant>
#include <QtGlobal>

namespace vesk {

// Told how far an upload has got; implemented by share handlers that forward progress and by the
// compose sheets that show it.
class ProgressObserver {
 public:
  virtual ~ProgressObserver() = default;
  // Called on the uploading thread after each step; returns false once the share was cancelled.
  virtual bool updateProgress(float percent, qint64 bytesSent, qint64 totalSize,
                              const QVariant &progressId) = 0;
};

}  // namespace vesk
