#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

#include "net/TransferEnd.h"

namespace vesk {

// The error of one REST call: the service's own code and message (the `err` element of a reply),
// or one of the transport codes the call layer makes itself, and how the call's last exchange
// ended. The service and its callers pass the code and message on as the dictionary
// {"code": number, "msg": text}; the exchange's end goes with the value only. Whatever depends on
// how the call ended (nothing came, a proxy refused, the kind of a failure, whether the service
// may have acted) is decided on the end: a service may send any number in its own error, the call
// layer's codes too, so those codes only choose words.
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
  // How the exchange the error came from ended, as the call reported it (a reply that lacks a
  // value the caller needs carries that reply's end); Completed with no status for an error no
  // exchange made (a file that cannot be read).
  TransferEnd transfer = {};

  // The call layer's errors, each with the end of the exchange it came from (`end`; the default
  // is the end that makes it, for a caller that has none of its own to give).
  using Outcome = HttpExchange::Outcome;
  // Every attempt failed without a reply.
  static RESTError requestFailed(const TransferEnd &end = {Outcome::Failed});
  // A reply that cannot be used.
  static RESTError serverRuntimeError(const TransferEnd &end = {});
  // A reply without a byte (an empty HTTP 500).
  static RESTError serverNotResponding(const TransferEnd &end = {});
  // The HTTP proxy wanted a login that nobody gave (TransferEnd::proxyRefused).
  static RESTError proxyAuthenticationRequired(const TransferEnd &end = {Outcome::Completed, 407});
  static RESTError sslFailed(const TransferEnd &end = {Outcome::SSLFailed});
  // A reply larger than a reply document may be (kServerError).
  static RESTError replyTooLarge(const TransferEnd &end = {});

  // The service answered with an error of its own (`code`), in a whole reply that could be read:
  // not a transfer that ended early, a proxy's refusal, nor a reply that could not be used.
  static bool isServiceError(int code, const TransferEnd &end) {
    return end.outcome == Outcome::Completed && !end.proxyRefused() && code != 0 &&
           code != kServerError;
  }
  bool isServiceError() const { return isServiceError(code, transfer); }
  // TransferEnd's one rule, with the service's own error as the answer read.
  bool mayHaveActed() const { return transfer.mayHaveActed(isServiceError()); }

  // {"code": code, "msg": msg}; "msg" left out when null.
  QVariantMap dictionary() const;
  // Nothing for an empty dictionary; a missing or non-numeric code reads as 0.
  static std::optional<RESTError> fromDictionary(const QVariantMap &dictionary);

  // Equal when they say the same (code and message) of exchanges that ended the same way.
  bool operator==(const RESTError &) const = default;
};

}  // namespace vesk
