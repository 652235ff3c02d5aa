/*
 * Turns Photobucket replies into response objects. The XML reader requires a non-empty reply that
 * parses and has a `response` root, then stores that root's children as the results, where a
 * status of "Exception" becomes an error. The sign-in variant first tries the reply as
 * form-encoded token fields and falls back to the XML reader. Each path logs the reply before
 * storing it.
 */
#include "destinations/photobucket/PBRESTResponse.h"

#include <QUrl>

#include "log/HVLog.h"
#include "net/HVNRESTXML.h"
#include "net/RESTError.h"
#include "net/RESTLogText.h"

namespace vesk {

namespace {

void logReply(const QByteArray &data) {
  HVLogWithPrefix(LogCategory::RESTCall, "REST RESPONSE: %s",
                  qPrintable(RESTLogText::replyForLog(data)));
}

}  // namespace

void PBRESTResponse::initWithData(const QByteArray &data) {
  logReply(data);
  // An empty reply is taken as a server that did not answer.
  if (data.isEmpty()) {
    initWithErrorMessage(RESTError::serverNotResponding().msg, RESTError::kServerError);
    return;
  }
  const std::optional<HVNRESTXML::Document> document = HVNRESTXML::parse(data);
  if (!document) {
    initWithErrorMessage(QStringLiteral("Error parsing XML response from server"),
                         RESTError::kServerError);
    return;
  }
  if (document->rootName != QLatin1String("response")) {
    initWithErrorMessage(QStringLiteral("Unexpected Response from Server"),
                         RESTError::kServerError);
    return;
  }
  initWithDictionary(document->children);
}

void PBRESTResponse::initWithDictionary(const QVariantMap &dictionary) {
  mResults = dictionary;
  // The error is cleared first, so a reused response whose status is not "Exception" ends with no
  // error.
  clearError();
  if (dictionary.value(QStringLiteral("status")).toString() != QLatin1String("Exception")) return;
  bool ok = false;
  // The code is read as trimmed text: " 107 " gives 107, while a missing code or "0" falls back to
  // kServerError.
  const int code = dictionary.value(QStringLiteral("code")).toString().trimmed().toInt(&ok);
  // An exception without a readable code is still a failure.
  setError(ok && code != 0 ? code : RESTError::kServerError,
           dictionary.value(QStringLiteral("message")).toString());
  HVLogWithPrefix(LogCategory::RESTCall, "Found error %d %s", errorCode(),
                  qPrintable(errorString()));
}

QVariantMap PBRESTAuthResponse::formValues(const QByteArray &data) {
  QVariantMap values;
  // Splits on "&" and then "=": "a=b=c" keeps only "b", a repeated name keeps its last value, and
  // empty data yields one empty name with an empty value.
  for (const QByteArray &piece : data.split('&')) {
    const QList<QByteArray> parts = piece.split('=');
    const QString name = QUrl::fromPercentEncoding(parts.value(0));
    const QString value = parts.size() > 1 ? QUrl::fromPercentEncoding(parts.at(1)) : QString("");
    values.insert(name, value);
  }
  return values;
}

void PBRESTAuthResponse::initWithData(const QByteArray &data) {
  const QVariantMap form = formValues(data.trimmed());
  // Both the token and its secret must be present; a service error comes as XML and goes to the
  // base reader.
  if (form.contains(QStringLiteral("oauth_token")) &&
      form.contains(QStringLiteral("oauth_token_secret"))) {
    logReply(data);
    mResults = form;
    clearError();
    return;
  }
  PBRESTResponse::initWithData(data);
}

}  // namespace vesk
