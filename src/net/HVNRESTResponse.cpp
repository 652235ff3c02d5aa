#include "net/HVNRESTResponse.h"

#include "log/HVLog.h"
#include "net/HVNRESTXML.h"
#include "net/RESTLogText.h"

namespace vesk {

namespace {

const QString kErrTag = QStringLiteral("err");

}  // namespace

void HVNRESTResponse::initWithData(const QByteArray &data) {
  HVLogWithPrefix(LogCategory::RESTCall, "REST RESPONSE: %s",
                  qPrintable(RESTLogText::replyForLog(data)));
  if (data.size() > HVNRESTXML::kMaxDocumentBytes) {
    const RESTError error = RESTError::replyTooLarge();
    initWithErrorMessage(error.msg, error.code);
    return;
  }
  const std::optional<HVNRESTXML::Document> document = HVNRESTXML::parse(data);
  if (document && document->rootName == QLatin1String("rsp") &&
      !document->rootAttributes.isEmpty()) {
    initWithDictionary(document->children);
    // A reply that says it failed but names no error is still a failure.
    if (mErrorCode == 0) {
      const QVariant stat = document->rootAttributes.value(QStringLiteral("stat"));
      if (stat.isValid() && stat.toString() != QLatin1String("ok")) {
        mErrorCode = RESTError::kServerError;
        mErrorString = RESTError::serverRuntimeError().msg;
      }
    }
    return;
  }
  const RESTError error =
      data.isEmpty() ? RESTError::serverNotResponding() : RESTError::serverRuntimeError();
  initWithErrorMessage(error.msg, error.code);
}

void HVNRESTResponse::initWithDictionary(const QVariantMap &dictionary) {
  mResults = dictionary;
  mErrorCode = 0;
  mErrorString.clear();
  const QVariant err = dictionary.value(kErrTag);
  if (!err.isValid()) return;
  const QVariantMap fields = err.toMap();
  bool ok = false;
  const int code = fields.value(RESTError::kCodeKey).toString().trimmed().toInt(&ok);
  // An error element whose code is missing, 0 or unreadable still marks a failed call.
  mErrorCode = ok && code != 0 ? code : RESTError::kServerError;
  mErrorString = fields.value(RESTError::kMessageKey).toString();
  HVLogWithPrefix(LogCategory::RESTCall, "Found error %d %s", mErrorCode, qPrintable(mErrorString));
}

void HVNRESTResponse::initWithErrorMessage(const QString &message, int code) {
  mResults.clear();
  mErrorString = message;
  mErrorCode = code;
}

std::optional<RESTError> HVNRESTResponse::restError() const {
  if (mErrorCode == 0) return std::nullopt;
  return RESTError{mErrorCode, mErrorString, mTransferEnd};
}

QVariantMap HVNRESTResponse::errorDictionary() const {
  const std::optional<RESTError> error = restError();
  return error ? error->dictionary() : QVariantMap();
}

QVariant HVNRESTResponse::valueForTag(const QString &name) const {
  const QVariant value = mResults.value(name);
  if (!value.isValid() || HVNRESTXML::isNullValue(value)) return {};
  return value;
}

QString HVNRESTResponse::stringForTag(const QString &name) const {
  const QVariant value = valueForTag(name);
  return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QVariantMap HVNRESTResponse::dictionaryForTag(const QString &name) const {
  const QVariant value = valueForTag(name);
  return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

std::optional<QVariantList> HVNRESTResponse::listForTag(const QString &name) const {
  const QVariantMap entry = dictionaryForTag(name);
  if (entry.isEmpty()) return std::nullopt;
  const QVariant first = entry.first();
  if (first.typeId() == QMetaType::QVariantList) return first.toList();
  return QVariantList{first};
}

QString HVNRESTResponse::description() const {
  return QStringLiteral("{ data = %1\n, errorCode=%2, errorString=%3 }")
      .arg(RESTLogText::dictionaryForLog(mResults))
      .arg(mErrorCode)
      .arg(mErrorString);
}

void HVNRESTResponse::setTransfer(const TransferEnd &end, const QString &contentType) {
  mTransferEnd = end;
  mContentType = contentType;
}

void HVNRESTStreamResponse::initWithData(const QByteArray &data) {
  HVLogWithPrefix(LogCategory::RESTCall, "REST RESPONSE: %lld bytes",
                  static_cast<long long>(data.size()));
  mResults = {{QStringLiteral("data"), data}};
  mErrorCode = 0;
  mErrorString.clear();
}

}  // namespace vesk
