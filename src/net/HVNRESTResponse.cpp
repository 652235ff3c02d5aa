/*
 * Turns reply bytes into a results dictionary and an optional error. initWithData checks the size,
 * parses the XML and hands the root's children to initWithDictionary, which reads the `err` entry;
 * the tag accessors then read the results. Every error is built with the transfer end stored by
 * setTransfer, so setTransfer has to run before any init method. The stream variant keeps the
 * bytes unparsed.
 */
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
  // Checked after logging and before parsing, so an oversized reply is never parsed.
  if (data.size() > HVNRESTXML::kMaxDocumentBytes) {
    initWithError(RESTError::replyTooLarge(mTransferEnd));
    return;
  }
  const std::optional<HVNRESTXML::Document> document = HVNRESTXML::parse(data);
  // A root `rsp` with no attribute at all is treated like an unparsable reply.
  if (document && document->rootName == QLatin1String("rsp") &&
      !document->rootAttributes.isEmpty()) {
    initWithDictionary(document->children);
    // A reply that says it failed but names no error is still a failure.
    if (!mError) {
      const QVariant stat = document->rootAttributes.value(QStringLiteral("stat"));
      // A missing stat leaves the reply a success; any value other than `ok` makes it a runtime
      // error.
      if (stat.isValid() && stat.toString() != QLatin1String("ok"))
        mError = RESTError::serverRuntimeError(mTransferEnd);
    }
    return;
  }
  // Empty bytes mean the service sent nothing; non-empty bytes that are no usable reply are a
  // runtime error.
  initWithError(data.isEmpty() ? RESTError::serverNotResponding(mTransferEnd)
                               : RESTError::serverRuntimeError(mTransferEnd));
}

void HVNRESTResponse::initWithDictionary(const QVariantMap &dictionary) {
  mResults = dictionary;
  // A previous error is cleared first, so a dictionary without `err` gives a success.
  clearError();
  const QVariant err = dictionary.value(kErrTag);
  if (!err.isValid()) return;
  const QVariantMap fields = err.toMap();
  bool ok = false;
  // The code is read as trimmed text: ` 98 ` gives 98, while `abc` or an empty code fails the
  // conversion.
  const int code = fields.value(RESTError::kCodeKey).toString().trimmed().toInt(&ok);
  // An error element whose code is missing, 0 or unreadable still marks a failed call.
  setError(ok && code != 0 ? code : RESTError::kServerError,
           fields.value(RESTError::kMessageKey).toString());
  HVLogWithPrefix(LogCategory::RESTCall, "Found error %d %s", mError->code,
                  qPrintable(mError->msg));
}

void HVNRESTResponse::initWithError(const RESTError &error) {
  mResults.clear();
  mError = error;
}

void HVNRESTResponse::initWithErrorMessage(const QString &message, int code) {
  mResults.clear();
  setError(code, message);
}

void HVNRESTResponse::setError(int code, const QString &message) {
  // A zero code clears the error, so initWithErrorMessage with code 0 leaves a response with
  // neither results nor error.
  if (code == 0) {
    clearError();
    return;
  }
  mError = RESTError{code, message, mTransferEnd};
}

QVariantMap HVNRESTResponse::errorDictionary() const {
  return mError ? mError->dictionary() : QVariantMap();
}

QVariant HVNRESTResponse::valueForTag(const QString &name) const {
  const QVariant value = mResults.value(name);
  // An empty element counts as missing, so callers cannot tell `<x/>` from an absent x.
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
  // Only the first entry counts: several items under it give their list, a single item a
  // one-element list.
  const QVariant first = entry.first();
  if (first.typeId() == QMetaType::QVariantList) return first.toList();
  return QVariantList{first};
}

QString HVNRESTResponse::description() const {
  return QStringLiteral("{ data = %1\n, errorCode=%2, errorString=%3 }")
      .arg(RESTLogText::dictionaryForLog(mResults))
      .arg(errorCode())
      .arg(errorString());
}

void HVNRESTResponse::setTransfer(const TransferEnd &end, const QString &contentType) {
  mTransferEnd = end;
  mContentType = contentType;
}

void HVNRESTStreamResponse::initWithData(const QByteArray &data) {
  HVLogWithPrefix(LogCategory::RESTCall, "REST RESPONSE: %lld bytes",
                  static_cast<long long>(data.size()));
  // Results are replaced whole, and any earlier error is cleared.
  mResults = {{QStringLiteral("data"), data}};
  clearError();
}

}  // namespace vesk
