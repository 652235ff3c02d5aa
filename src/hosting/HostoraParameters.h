#pragma once

#include <QByteArray>
#include <QString>

#include "net/RESTParameters.h"

namespace vesk {

// Builds a hosting call's parameters in the service's order. The first missing (null) value ends
// the list: neither it nor anything added after it is sent.
class HostoraParameters {
 public:
  HostoraParameters &add(const QString &name, const QString &value) {
    if (value.isNull()) mEnded = true;
    if (!mEnded) mParameters.set(name, value);
    return *this;
  }
  HostoraParameters &addData(const QString &name, const QByteArray &data) {
    if (data.isNull()) mEnded = true;
    if (!mEnded) mParameters.set(name, data);
    return *this;
  }
  const RESTParameters &parameters() const { return mParameters; }
  operator const RESTParameters &() const { return mParameters; }

 private:
  RESTParameters mParameters;
  bool mEnded = false;
};

}  // namespace vesk
