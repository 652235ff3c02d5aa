#pragma once

#include <QVariant>
#include <QtGlobal>

namespace vesk {

// Byte progress of one REST call. The transport calls it; the sharing core's progress adapter and
// the layers above implement it.
class HVNRESTCallProgressObserver {
 public:
  virtual ~HVNRESTCallProgressObserver() = default;
  // Called on the calling thread as the request body goes out, with the bytes of it the service
  // has received; returns false to abort the call.
  virtual bool updateProgress(qint64 bytesUploaded, const QVariant &progressId) = 0;
};

}  // namespace vesk
