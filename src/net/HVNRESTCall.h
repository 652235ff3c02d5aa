#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

#include "net/HVNRESTResponse.h"
#include "net/HVNRESTServer.h"
#include "net/MultipartBody.h"
#include "net/RESTParameters.h"

namespace vesk {

class HVNRESTCallProgressObserver;

// One request to a REST server, performed once on the calling thread with the server's retries,
// read time-out, time limit, proxy and TLS settings. The parameters start with `method` and the
// server's common parameters; a signed server adds its signature just before the request is built.
class HVNRESTCall {
 public:
  HVNRESTCall(const QString &method, HVNRESTServer &server, const RESTCallOptions &options = {});
  virtual ~HVNRESTCall() = default;
  HVNRESTCall(const HVNRESTCall &) = delete;
  HVNRESTCall &operator=(const HVNRESTCall &) = delete;

  // A string parameter (any value but a QByteArray, which becomes a file part). Replaces one of the
  // same name; false for a missing (invalid) value.
  bool addParameter(const QString &name, const QVariant &value);
  bool addParameterData(const QString &name, const QByteArray &data);
  void addParameters(const RESTParameters &parameters);

  void setResponseFactory(HVNRESTResponseFactory factory) { mResponseFactory = factory; }
  // Not owned; polled while the body is sent, false stops the attempt.
  void setObserver(HVNRESTCallProgressObserver *observer, const QVariant &progressId);
  void setSSL(bool useSSL) { mUsingSSL = useSSL; }

  // Performs the request and returns the response; nothing when no request could be made.
  std::unique_ptr<HVNRESTResponse> performAndReturnResponse();

  const QString &method() const { return mMethod; }
  const RESTParameters &parameters() const { return mParameters; }
  const RESTParameters &dataParameters() const { return mDataParameters; }
  int maxNumberOfAttempts() const { return mMaxNumberOfAttempts; }
  int timeOut() const { return mTimeOutSeconds; }
  int timeLimit() const { return mTimeLimitSeconds; }
  bool usesSSL() const { return mUsingSSL || mServer.requiresTLS(); }

  // "http[s]://" + the server's host and path + generateURLParameters().
  QString generateURL() const;
  virtual const char *requestMethod() const = 0;
  // The query of the URL; empty unless the verb carries its parameters there.
  virtual QString generateURLParameters() const { return {}; }
  // The request body; nothing unless the verb has one.
  virtual std::optional<MultipartBody> createBody() const { return std::nullopt; }

 protected:
  // Adds the server's generated parameters (the signature) to the string parameters.
  void addGeneratedParameters();
  // The URL as the log may show it: secret parameter values replaced.
  QString urlForLog() const;
  void logPostParameters() const;

  HVNRESTServer &mServer;

 private:
  QString mMethod;
  RESTParameters mParameters;
  RESTParameters mDataParameters;
  HVNRESTCallProgressObserver *mObserver = nullptr;
  QVariant mProgressId;
  int mMaxNumberOfAttempts = HVNRESTServer::kDefaultMaxNumberOfAttempts;
  int mTimeOutSeconds = HVNRESTServer::kDefaultTimeOutSeconds;
  int mTimeLimitSeconds = HVNRESTServer::kDefaultTimeLimitSeconds;
  HVNRESTResponseFactory mResponseFactory = &makeResponse<HVNRESTResponse>;
  bool mUsingSSL = false;
};

// Parameters travel in the query.
class HVNRESTGetCall : public HVNRESTCall {
 public:
  using HVNRESTCall::HVNRESTCall;
  const char *requestMethod() const override { return "GET"; }
  QString generateURLParameters() const override;
};

// Parameters travel in a multipart body; the URL has no query.
class HVNRESTPostCall : public HVNRESTCall {
 public:
  using HVNRESTCall::HVNRESTCall;
  const char *requestMethod() const override { return "POST"; }
  std::optional<MultipartBody> createBody() const override;
};

}  // namespace vesk
