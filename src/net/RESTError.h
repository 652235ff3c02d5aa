#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

namespace vesk {

// The error of one REST call: the service's own code and message (the `err` element of a reply),
// or one of the transport codes the call layer makes itself. The service and its callers pass it
// on as the dictionary {"code": number, "msg": text}; this is that dictionary as a value.
struct RESTError {
  // Codes the call layer produces.
  static constexpr int kRequestFailed = 30001;      // every attempt failed without a reply
  static constexpr int kServerError = 30002;        // a reply that is not a usable `rsp` document,
                                                    // an empty one too
  static constexpr int kProxyAuthRequired = 30003;  // the HTTP proxy wants a login
  static constexpr int kSSLFailed = 30004;          // the peer's certificate did not verify
  // Codes the upload makes: the local file cannot be read.
  static constexpr int kFileUnreadable = 2000;

  static inline const QString kCodeKey = QStringLiteral("code");
  static inline const QString kMessageKey = QStringLiteral("msg");

  int code = 0;
  // Null when the error carries only a code (the upload's stop codes).
  QString msg;

  static RESTError requestFailed();
  static RESTError serverRuntimeError();
  static RESTError serverNotResponding();
  static RESTError proxyAuthenticationRequired();
  static RESTError sslFailed();
  // A reply larger than a reply document may be (kServerError).
  static RESTError replyTooLarge();

  // Nothing came from the service (no connection, no reply, a certificate that did not verify:
  // someone else answered), as opposed to a reply, even one that refuses or cannot be read.
  static bool isNoAnswer(int code) { return code == kRequestFailed || code == kSSLFailed; }

  // {"code": code, "msg": msg}; "msg" left out when null.
  QVariantMap dictionary() const;
  // Nothing for an empty dictionary; a missing or non-numeric code reads as 0.
  static std::optional<RESTError> fromDictionary(const QVariantMap &dictionary);

  bool operator==(const RESTError &) const = default;
};

}  // namespace vesk
