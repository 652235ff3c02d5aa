/*
 * Holds one endpoint's settings and last error and makes calls on it. The get and post helpers
 * build a call of that verb, set its scheme, response factory or observer, and run it through
 * performCall, which clears the last error before the call records a new one. setURL splits the
 * scheme off the url so each call can rebuild it from the host and path.
 */
#include "net/HVNRESTServer.h"

#include <QStringList>

#include "net/HVNRESTCall.h"
#include "net/HVNRESTString.h"

namespace vesk {

// Qualified, so this class's setURL runs here; a derived override would not be reached during
// construction in any case.
HVNRESTServer::HVNRESTServer(const QString &url) { HVNRESTServer::setURL(url); }

HVNRESTServer::~HVNRESTServer() = default;

void HVNRESTServer::setURL(const QString &url) {
  mURL = url;
  mRequiresTLS = url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
  if (mRequiresTLS) {
    mHostAndPath = url.mid(8);
  } else if (url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
    mHostAndPath = url.mid(7);
  } else {
    mHostAndPath = url;
  }
}

bool HVNRESTServer::serverError() const {
  const int code = errorCode();
  return code == 30000 || code == RESTError::kRequestFailed || code == RESTError::kServerError ||
         code == RESTError::kSSLFailed;
}

std::unique_ptr<HVNRESTGetCall> HVNRESTServer::getCall(const QString &method,
                                                       const RESTCallOptions &options) {
  return std::make_unique<HVNRESTGetCall>(method, *this, options);
}

std::unique_ptr<HVNRESTPostCall> HVNRESTServer::postCall(const QString &method,
                                                         const RESTCallOptions &options) {
  return std::make_unique<HVNRESTPostCall>(method, *this, options);
}

std::unique_ptr<HVNRESTResponse> HVNRESTServer::performCall(HVNRESTCall &call,
                                                            const RESTParameters &parameters) {
  clearError();
  call.addParameters(parameters);
  return call.performAndReturnResponse();
}

std::unique_ptr<HVNRESTResponse> HVNRESTServer::performGetCall(const QString &method,
                                                               const RESTParameters &parameters,
                                                               const RESTCallOptions &options,
                                                               RESTScheme scheme) {
  const auto call = getCall(method, options);
  // Plain does not turn TLS off: usesSSL also holds when the server's url requires it.
  call->setSSL(scheme == RESTScheme::Secure);
  return performCall(*call, parameters);
}

std::unique_ptr<HVNRESTResponse> HVNRESTServer::performStreamGetCall(
    const QString &method, const RESTParameters &parameters, const RESTCallOptions &options) {
  const auto call = getCall(method, options);
  // A stream GET never sets the scheme, so it uses TLS only when the url requires it.
  call->setResponseFactory(&makeResponse<HVNRESTStreamResponse>);
  return performCall(*call, parameters);
}

std::unique_ptr<HVNRESTResponse> HVNRESTServer::performPostCall(
    const QString &method, const RESTParameters &parameters, const RESTCallOptions &options,
    RESTScheme scheme, HVNRESTCallProgressObserver *observer, const QVariant &progressId) {
  const auto call = postCall(method, options);
  call->setSSL(scheme == RESTScheme::Secure);
  if (observer != nullptr) call->setObserver(observer, progressId);
  return performCall(*call, parameters);
}

RESTParameters HVNRESTServer::generatedParameters(const RESTParameters &) const { return {}; }

QString HVNRESTServer::generateURLParameters(const RESTParameters &parameters) {
  QStringList pairs;
  for (const auto &[name, value] : parameters) {
    // Names are used as they are and values converted to text before encoding, e.g. {a: 1} gives
    // `?a=1`.
    pairs.append(name + QLatin1Char('=') + HVNRESTString::stringByHVNUrlEncoding(value.toString()));
  }
  // No parameters give an empty string, not a lone `?`.
  return pairs.isEmpty() ? QString() : QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

}  // namespace vesk
