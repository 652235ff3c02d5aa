#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <chrono>
#include <optional>
#include <stop_token>

#include "net/HVNRESTServer.h"

namespace vesk {

class MultipartBody;
class HVNRESTCallProgressObserver;

// One HTTP exchange of a REST call over libcurl, on the calling thread. Each thread keeps one easy
// handle, so the connection to a host stays open from one call to the next.
namespace HVNRESTTransport {

struct Request {
  QByteArray url;
  bool post = false;
  const MultipartBody *body = nullptr;  // POST only
  // A POST body sent as it stands with its own content type, instead of `body`; libcurl keeps a
  // copy, so it can be sent again for a proxy's login.
  struct PlainBody {
    QByteArray bytes;
    QByteArray contentType;
  };
  std::optional<PlainBody> plainBody;
  // Further request headers, each "Name: value" (an OAuth Authorization header).
  QList<QByteArray> headers;
  int timeOutSeconds = HVNRESTServer::kDefaultTimeOutSeconds;
  // The exchange ends as TimedOut at this moment, however steadily the reply is still coming.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  HVNRESTCallProgressObserver *observer = nullptr;  // polled while a body is sent
  QVariant progressId;
  QString caCertificatesFile;
  std::optional<QString> httpProxy;
  std::optional<RESTProxyCredentials> proxyCredentials;
  std::stop_token stop;  // a request ends the exchange as Cancelled
};

enum class Outcome {
  Completed,  // a whole reply arrived (any HTTP status)
  Failed,     // no connection, a broken one, or a malformed reply
  SSLFailed,  // the peer's certificate or host name did not verify
  TimedOut,   // no progress for the time-out, or the deadline passed
  Cancelled,  // the observer or the stop token asked to stop
  TooLarge,   // the reply passed the size a REST reply may have
};

struct Result {
  Outcome outcome = Outcome::Failed;
  QByteArray reply;
  long httpStatus = 0;
  QString contentType;
  // The whole request body reached the connection: the service may have acted on it.
  bool bodyFullySent = false;
  // The proxy asked for a login with a scheme that names a domain (NTLM).
  bool proxyNeedsDomain = false;
  QString failure;  // libcurl's description, for the log
};

Result perform(const Request &request);

// The proxy a request to `url` goes through: the explicit setting, else the system's (the
// environment), for naming it to the user. Empty when none.
QString proxyHostFor(const QByteArray &url, const std::optional<QString> &setting);

}  // namespace HVNRESTTransport
}  // namespace vesk
