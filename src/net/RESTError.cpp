/*
 * Builds the call layer's RESTError values and converts errors to and from the {code, msg}
 * dictionary. The TransferEnd exists only in the value, so fromDictionary always yields the
 * default transfer.
 */
#include "net/RESTError.h"

namespace vesk {

RESTError RESTError::requestFailed(const TransferEnd &end) {
  return {kRequestFailed, QStringLiteral("HTTP Request failed"), end};
}

// The two server messages keep their "%@" as the service's clients have always shown it.
RESTError RESTError::serverRuntimeError(const TransferEnd &end) {
  return {kServerError, QStringLiteral("REST Server %@ Runtime Error"), end};
}

RESTError RESTError::serverNotResponding(const TransferEnd &end) {
  return {kServerError, QStringLiteral("REST Server %@ not responding"), end};
}

RESTError RESTError::proxyAuthenticationRequired(const TransferEnd &end) {
  return {kProxyAuthRequired, QStringLiteral("HTTP Proxy requires authentication"), end};
}

RESTError RESTError::sslFailed(const TransferEnd &end) {
  return {kSSLFailed, QStringLiteral("HTTP Request failed SSL error"), end};
}

RESTError RESTError::replyTooLarge(const TransferEnd &end) {
  // This shares kServerError with the server errors; only the words tell it apart.
  return {kServerError, QStringLiteral("REST Server reply too large"), end};
}

QVariantMap RESTError::dictionary() const {
  QVariantMap dictionary{{kCodeKey, code}};
  // isNull, not isEmpty, so an empty non-null message is still written.
  if (!msg.isNull()) dictionary.insert(kMessageKey, msg);
  return dictionary;
}

std::optional<RESTError> RESTError::fromDictionary(const QVariantMap &dictionary) {
  // A map holding only "msg" still yields an error, with code 0.
  if (dictionary.isEmpty()) return std::nullopt;
  RESTError error;
  bool ok = false;
  const int code = dictionary.value(kCodeKey).toInt(&ok);
  // A missing or non-numeric code, such as "abc", reads as 0.
  error.code = ok ? code : 0;
  if (dictionary.contains(kMessageKey)) error.msg = dictionary.value(kMessageKey).toString();
  return error;
}

}  // namespace vesk
