#include "destinations/facebook/FacebookRESTResponse.h"

#include <QRegularExpression>
#include <QStringList>

#include "log/HVLog.h"
#include "net/HVNRESTXML.h"
#include "net/RESTError.h"

namespace vesk {

std::optional<QVariantMap> FacebookRESTResponse::createDictionaryWithDocument(
    const QByteArray &xml) {
  // The document node's children are its root element: wrapped in an element of our own, the
  // element-to-dictionary conversion gives exactly the document's conversion.
  QByteArray body = xml;
  static const QRegularExpression declaration(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
  body = QString::fromUtf8(body).remove(declaration).toUtf8();
  if (!HVNRESTXML::parse(body)) return std::nullopt;
  return HVNRESTXML::createDictionary("<document>" + body + "</document>");
}

void FacebookRESTResponse::initWithData(const QByteArray &data) {
  // The reply can hold a session's secret: its length only.
  HVLogWithPrefix(LogCategory::Sharing, "facebook response: %lld bytes",
                  static_cast<long long>(data.size()));
  const std::optional<QVariantMap> dictionary = createDictionaryWithDocument(data);
  if (!dictionary) {
    HVLogWithPrefix(LogCategory::Sharing, "facebook: error parsing xml result");
    initWithError(RESTError::serverRuntimeError(mTransferEnd));
    return;
  }
  initWithFacebookDictionary(*dictionary);
}

QVariant FacebookRESTResponse::valueAtPath(const QStringList &names) const {
  QVariant value = results();
  for (const QString &name : names) {
    if (value.typeId() != QMetaType::QVariantMap) return {};
    value = value.toMap().value(name);
    if (value.typeId() == QMetaType::QVariantMap && value.toMap().contains(name)) {
      value = value.toMap().value(name);
    }
  }
  return value;
}

QString FacebookRESTResponse::textAtPath(const QStringList &names) const {
  const QVariant value = valueAtPath(names);
  return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

void FacebookRESTResponse::initWithFacebookDictionary(const QVariantMap &dictionary) {
  initWithDictionary({});
  mResults = dictionary;
  if (dictionary.contains(QStringLiteral("error_response"))) {
    const QString code = textAtPath({"error_response", "error_code"});
    const QString message = textAtPath({"error_response", "error_msg"});
    // A code that is missing or not a number still marks a failed call.
    setError(code.toInt() != 0 ? code.toInt() : -1, message);
    HVLogWithPrefix(LogCategory::Sharing, "facebook: Response error %d %s", errorCode(),
                    qUtf8Printable(message));
  }
}

}  // namespace vesk
