#pragma once

#include "net/HVNRESTResponse.h"

namespace vesk {

// A Photobucket reply: an XML document whose root is `response`; a "status" of "Exception" is an
// error with its "code" and "message". An empty reply, one that is not XML and one with another
// root each give error 30002 with their own message.
class PBRESTResponse : public HVNRESTResponse {
 public:
  void initWithData(const QByteArray &data) override;
  void initWithDictionary(const QVariantMap &dictionary);
};

// A reply of the sign-in steps: form-encoded text ("oauth_token=...&oauth_token_secret=...&...")
// when it holds both the token and its secret, else read as PBRESTResponse reads XML (so a
// service error still has its code).
class PBRESTAuthResponse : public PBRESTResponse {
 public:
  void initWithData(const QByteArray &data) override;
  // The form-encoded pairs of a reply: names and values percent-decoded, missing parts empty.
  static QVariantMap formValues(const QByteArray &data);
};

}  // namespace vesk
