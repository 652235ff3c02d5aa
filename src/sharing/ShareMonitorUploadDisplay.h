#pragma once

#include <QString>

#include "core/CaptureInfo.h"

namespace vesk {

// The upload progress shown around the launcher, as the share monitor drives it. The launcher
// implements it; without a launcher nothing is shown. Called on the GUI thread.
class ShareMonitorUploadDisplay {
 public:
  virtual ~ShareMonitorUploadDisplay() = default;

  // A new upload appears, named by its destination ("Save", "Copy", ...).
  virtual void registerUploadProgress(const CaptureInfo::Ptr &capture, const QString &destinationName) = 0;
  // How far one upload has come.
  virtual void showUploadProgress(qint64 bytesSent, qint64 totalBytes, const CaptureInfo::Ptr &capture) = 0;
  // A line of text for one upload ("Logging in...").
  virtual void showUploadProgressMessage(const QString &message, const CaptureInfo::Ptr &capture) = 0;
  // One upload ended (any outcome).
  virtual void unRegisterUploadProgress(const CaptureInfo::Ptr &capture) = 0;
  // The overall progress: the least advanced upload in percent, 100 when none runs.
  virtual void showProgress(int percent) = 0;
};

}  // namespace vesk
