#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <stop_token>

#include "net/HVNRESTResponse.h"
#include "net/ProxyLogins.h"
#include "net/RESTError.h"
#include "net/RESTParameters.h"

namespace vesk {

class HVNRESTCall;
class HVNRESTGetCall;
class HVNRESTPostCall;
class HVNRESTCallProgressObserver;

enum class RESTScheme { Plain, Secure };

// One REST endpoint whose calls are named by a `method` parameter and answered with XML. Calls are
// synchronous on the calling thread. A server is used by one thread at a time (its last error is a
// plain field); each thread keeps one connection per host open between calls.
class HVNRESTServer {
 public:
  static constexpr int kDefaultMaxNumberOfAttempts = 4;
  static constexpr int kDefaultTimeOutSeconds = 10;
  // A reply chunk or document takes seconds; ten minutes leave room for a very slow link.
  static constexpr int kDefaultTimeLimitSeconds = 600;

  // `url`: host (and port) followed by the path, without query. A leading "https://" makes every
  // call of the server use TLS; a leading "http://" or none lets each call choose.
  explicit HVNRESTServer(const QString &url = {});
  virtual ~HVNRESTServer();
  HVNRESTServer(const HVNRESTServer &) = delete;
  HVNRESTServer &operator=(const HVNRESTServer &) = delete;

  const QString &url() const { return mURL; }
  virtual void setURL(const QString &url);
  const QString &apiKey() const { return mApiKey; }
  void setApiKey(const QString &key) { mApiKey = key; }
  const QString &secretKey() const { return mSecretKey; }
  void setSecretKey(const QString &secret) { mSecretKey = secret; }
  // Added to every call after its `method`; parameters the caller adds later replace them.
  const RESTParameters &commonParameters() const { return mCommonParameters; }
  void setCommonParameters(const RESTParameters &parameters) { mCommonParameters = parameters; }
  int maxNumberOfAttempts() const { return mMaxNumberOfAttempts; }
  void setMaxNumberOfAttempts(int attempts) { mMaxNumberOfAttempts = attempts; }
  // Read time-out of each attempt: seconds without any progress of the transfer.
  int timeOut() const { return mTimeOutSeconds; }
  void setTimeOut(int seconds) { mTimeOutSeconds = seconds; }
  // Seconds a whole call may take however steadily its reply comes; it then fails as timed out.
  int timeLimit() const { return mTimeLimitSeconds; }
  void setTimeLimit(int seconds) { mTimeLimitSeconds = seconds; }

  // Certificates are always verified, with the host name. A PEM file of the authorities to trust
  // instead of the system's (a private deployment of a service); empty: the system's.
  const QString &caCertificatesFile() const { return mCACertificatesFile; }
  void setCACertificatesFile(const QString &path) { mCACertificatesFile = path; }
  // The HTTP proxy: nothing uses the system's settings (http_proxy, https_proxy, no_proxy), an
  // empty text none, else "host:port".
  const std::optional<QString> &httpProxy() const { return mHTTPProxy; }
  void setHTTPProxy(const std::optional<QString> &proxy) { mHTTPProxy = proxy; }
  // Who gives a proxy's login instead of the program's (installProxyLogins()). Not owned; must
  // outlive the server's calls.
  void setDelegate(HVNRESTProxyCredentialDelegate *delegate) { mDelegate = delegate; }
  HVNRESTProxyCredentialDelegate *delegate() const { return mDelegate; }

  // A stop request ends the call in progress (its attempt fails) and any retries; for the owner of
  // a worker thread that must not wait for a stalled service.
  const std::stop_token &stopToken() const { return mStopToken; }
  void setStopToken(std::stop_token token) { mStopToken = std::move(token); }

  // The last error of a call made through this server; cleared by performCall().
  bool error() const { return mLastError.has_value(); }
  int errorCode() const { return mLastError ? mLastError->code : 0; }
  QString errorString() const { return mLastError ? mLastError->msg : QString(); }
  void clearError() { mLastError.reset(); }
  void recordError(const RESTError &error) { mLastError = error; }
  // True for the transport codes but the proxy's login (30000, 30001, 30002, 30004).
  bool serverError() const;
  QString type() const { return QStringLiteral("REST Server"); }

  std::unique_ptr<HVNRESTGetCall> getCall(const QString &method,
                                          const RESTCallOptions &options = {});
  std::unique_ptr<HVNRESTPostCall> postCall(const QString &method,
                                            const RESTCallOptions &options = {});

  // Clears the last error, adds the parameters to the call (QByteArray values as file parts),
  // performs it and returns its response. Nothing only when no request could be made.
  std::unique_ptr<HVNRESTResponse> performCall(HVNRESTCall &call,
                                               const RESTParameters &parameters);

  std::unique_ptr<HVNRESTResponse> performGetCall(const QString &method,
                                                  const RESTParameters &parameters,
                                                  const RESTCallOptions &options = {},
                                                  RESTScheme scheme = RESTScheme::Plain);
  // A GET whose reply is kept as raw bytes (HVNRESTStreamResponse).
  std::unique_ptr<HVNRESTResponse> performStreamGetCall(const QString &method,
                                                        const RESTParameters &parameters,
                                                        const RESTCallOptions &options = {});
  // A multipart POST; `observer` (not owned, may be null) hears the bytes sent and may stop it.
  std::unique_ptr<HVNRESTResponse> performPostCall(
      const QString &method, const RESTParameters &parameters,
      const RESTCallOptions &options = {}, RESTScheme scheme = RESTScheme::Plain,
      HVNRESTCallProgressObserver *observer = nullptr, const QVariant &progressId = {});

  // Further parameters for a call about to be built from its string parameters (a signature).
  virtual RESTParameters generatedParameters(const RESTParameters &stringParameters) const;

  // "?name=value&..." of the string parameters, values URL-encoded, names as they are.
  static QString generateURLParameters(const RESTParameters &parameters);

  // True when the url names "https://": every call uses TLS.
  bool requiresTLS() const { return mRequiresTLS; }
  // The url without its scheme.
  const QString &hostAndPath() const { return mHostAndPath; }

 private:
  QString mURL;
  QString mHostAndPath;
  bool mRequiresTLS = false;
  QString mApiKey;
  QString mSecretKey;
  RESTParameters mCommonParameters;
  std::optional<RESTError> mLastError;
  int mMaxNumberOfAttempts = kDefaultMaxNumberOfAttempts;
  int mTimeOutSeconds = kDefaultTimeOutSeconds;
  int mTimeLimitSeconds = kDefaultTimeLimitSeconds;
  QString mCACertificatesFile;
  std::optional<QString> mHTTPProxy;
  HVNRESTProxyCredentialDelegate *mDelegate = nullptr;
  std::stop_token mStopToken;
};

}  // namespace vesk
