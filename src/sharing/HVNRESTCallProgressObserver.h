#pragma once

#include <QVariant>
#include <QtGlobal>

namespace vesk {

// Byte progress of one REST call. Declared here, below the REST layer, because the sharing core's
// progress adapter implements it and the layers above both call and implement it.
class HVNRESTCallProgressObserver {
 public:
  virtual ~HVNRESTCallProgressObserver() = default;
  // Called on the calling thread as the request body is sent; returns false to abort the call.
  virtual bool updateProgress(qint64 bytesUploaded, const QVariant &progressId) = 0;
};

}  // namespace vesk
