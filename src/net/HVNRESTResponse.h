#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "net/RESTError.h"
#include "net/TransferEnd.h"

namespace vesk {

// The reply of one REST call: the children of the reply document's root `rsp` element as a
// dictionary, or an error (the service's `err` element, or a transport error of the call).
// Services whose replies differ derive from it and override initWithData(). Used on the calling
// thread only.
class HVNRESTResponse {
 public:
  HVNRESTResponse() = default;
  virtual ~HVNRESTResponse() = default;

  // Parses the reply bytes: a document whose root is `rsp` with at least one attribute gives its
  // children as results (and the error of its `err` child); anything else is a server error,
  // replyTooLarge() for bytes past HVNRESTXML::kMaxDocumentBytes.
  virtual void initWithData(const QByteArray &data);
  // Keeps the dictionary as results and takes the error from its "err" entry.
  void initWithDictionary(const QVariantMap &dictionary);
  // An error response without results: the error as it is, its exchange's end included.
  void initWithError(const RESTError &error);
  // An error response without results, the error of this response's exchange.
  void initWithErrorMessage(const QString &message, int code);

  const QVariantMap &results() const { return mResults; }
  int errorCode() const { return mError ? mError->code : 0; }
  QString errorString() const { return mError ? mError->msg : QString(); }
  bool error() const { return mError.has_value(); }
  // The error, with the end of the exchange it came from; nothing on success.
  const std::optional<RESTError> &restError() const { return mError; }
  // {"code", "msg"}; empty on success.
  QVariantMap errorDictionary() const;
  // The raw reply bytes of a stream response; empty otherwise.
  virtual QByteArray data() const { return {}; }

  // The entry, or nothing when it is missing or empty (`<x/>`).
  QVariant valueForTag(const QString &name) const;
  // The entry's text; null when missing, empty or not text.
  QString stringForTag(const QString &name) const;
  QVariantMap dictionaryForTag(const QString &name) const;
  // For list replies (<list><item/>...</list>): the value under the first key of the entry's
  // dictionary as a list, a single value becoming a one-element list; nothing otherwise.
  std::optional<QVariantList> listForTag(const QString &name) const;

  QString description() const;

  // Set by the call after the transfer and before the reply is read: how its last exchange ended
  // (which every error read from the reply then carries), and the content type of the reply.
  void setTransfer(const TransferEnd &end, const QString &contentType);
  // What the call's failure carries on (ServiceCallFailure): Completed with the status for any
  // reply, else the way the exchange failed, and whether the whole request body reached the
  // service, in which case a reply lost or unusable does not mean the call did nothing.
  const TransferEnd &transferEnd() const { return mTransferEnd; }
  const QString &contentType() const { return mContentType; }

 protected:
  // The reply's own error (a code of 0 is none), with this response's exchange end.
  void setError(int code, const QString &message);
  void clearError() { mError.reset(); }

  QVariantMap mResults;
  std::optional<RESTError> mError;
  TransferEnd mTransferEnd;
  QString mContentType;
};

// Keeps the raw reply bytes (results = {"data": bytes}) and never parses them.
class HVNRESTStreamResponse : public HVNRESTResponse {
 public:
  void initWithData(const QByteArray &data) override;
  QByteArray data() const override { return mResults.value(QStringLiteral("data")).toByteArray(); }
};

// Makes an empty response of the class a call returns.
using HVNRESTResponseFactory = std::unique_ptr<HVNRESTResponse> (*)();

template <class Response>
std::unique_ptr<HVNRESTResponse> makeResponse() {
  return std::make_unique<Response>();
}

}  // namespace vesk
