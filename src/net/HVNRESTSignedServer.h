#pragma once

#include "net/HVNRESTServer.h"

namespace vesk {

// A REST server whose calls carry a signature: the digest of the secret key followed by every
// string parameter's name and encoded value, names sorted by a case-sensitive comparison, with no
// separators. The signature travels as one more string parameter (in the query of a GET, as a body
// part of a POST); file parts are never signed. Without a secret or a signature name nothing is
// signed.
class HVNRESTSignedServer : public HVNRESTServer {
 public:
  using HVNRESTServer::HVNRESTServer;

  const QString &signatureName() const { return mSignatureName; }
  void setSignatureName(const QString &name) { mSignatureName = name; }

  // { signature name: signature(stringParameters) }, or nothing when unsigned.
  RESTParameters generatedParameters(const RESTParameters &stringParameters) const override;
  // The signature of a parameter set; empty when the server does not sign.
  QString signatureFor(const RESTParameters &stringParameters) const;

  // The digest and the encoding the signature uses; services that sign differently override them.
  virtual QString hashSignature(const QString &text) const;
  virtual QString urlEncoding(const QVariant &value) const;

 private:
  QString mSignatureName;
};

}  // namespace vesk
