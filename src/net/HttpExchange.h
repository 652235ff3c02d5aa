#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

#include "net/ProxyLogins.h"

namespace vesk {

class MultipartBody;

// The program's one HTTP(S) client over libcurl: the REST calls, the video service, the Thrift
// messages of the notes service, the updater's feed and packages, the marketing downloads and the
// usage report all go through perform(). No other code calls libcurl for HTTP.
//
// The contract, for every caller:
// - perform() runs on the calling thread and returns when the exchange has ended, in exactly one
//   Outcome. Each thread keeps one libcurl handle, so the connection to a host stays open from one
//   exchange of the thread to the next.
// - Completed means a whole reply arrived, whatever its HTTP status; everything else means no whole
//   reply. Nothing is ever sent twice but for a proxy's login (the proxy forwarded nothing), and
//   nothing is retried: retries are the caller's.
// - `bodyFullySent` says whether the whole request body reached the connection. When it did and the
//   exchange did not complete (the reply was lost, cut short, timed out or cancelled), the service
//   may have acted on the request: the caller must find out before it sends it again or says the
//   request did not happen.
// - Bounds: no connection within the connect time-out, no byte moving either way (the peer's
//   acknowledgements of what sits in the socket's buffer count) for the stall time-out, or the
//   deadline passing end the exchange as TimedOut; a reply past its cap ends it as TooLarge.
// - A stop request, or a progress callback that answers false, ends the exchange as Cancelled
//   within a second, whatever it is doing (resolving, connecting, sending, waiting, receiving).
// - Certificates and host names are always verified, against the request's authorities file or
//   the system's.
// - A proxy that asks for a login (407) is given one by the request's delegate, else by the
//   program's (installProxyLogins()); a refused login is cleared and asked again, three times at
//   most; without a login the exchange completes with the 407.
// - Failures are logged with the address's secret parameters redacted; bodies never are.
namespace HttpExchange {

using Clock = std::chrono::steady_clock;

enum class Method { Get, Post, Delete };

// How an exchange ended: the client's one failure type, and what shareErrorForTransfer() maps.
enum class Outcome {
  Completed,  // a whole reply arrived (any HTTP status)
  Failed,     // no connection, a broken one, a malformed reply, a body or sink that failed
  SSLFailed,  // the peer's certificate or host name did not verify
  TimedOut,   // the connect or stall time-out, or the deadline
  Cancelled,  // the stop token or the progress callback
  TooLarge,   // the reply passed maxReplyBytes
};

inline constexpr int kDefaultTimeOutSeconds = 60;
// Without a deadline of its own an exchange may take this long, plus the time its body needs at
// kSlowestBodyBytesPerSecond: a large upload that keeps moving is not cut off, a trickle is. A
// large download names its own deadline the same way (deadlineFor, HttpsFetch).
inline constexpr int kDefaultTimeLimitSeconds = 600;
inline constexpr qint64 kSlowestBodyBytesPerSecond = 16 * 1024;
// From now, kDefaultTimeLimitSeconds plus the time `bodyBytes` take at the slowest rate.
Clock::time_point deadlineFor(qint64 bodyBytes);
inline constexpr qint64 kDefaultMaxReplyBytes = 64 * 1024 * 1024;

struct Request {
  Method method = Method::Get;
  QByteArray url;
  // Further request headers, each "Name: value".
  QList<QByteArray> headers;
  // A POST's body, streamed from its segments (files are read as they go out) with its own content
  // type; not owned, alive until perform() returns.
  const MultipartBody *body = nullptr;
  // Or a POST body sent as it stands, with its content type.
  struct PlainBody {
    QByteArray bytes;
    QByteArray contentType;
  };
  std::optional<PlainBody> plainBody;

  bool httpsOnly = false;  // an http:// address, or a redirect to one, fails
  int maxRedirects = 0;    // followed, to the same schemes
  // Seconds without a byte moving either way; also the connect time-out unless that is given.
  int timeOutSeconds = kDefaultTimeOutSeconds;
  std::optional<int> connectTimeOutSeconds;
  // The exchange ends as TimedOut at this moment, however steadily the reply is still coming;
  // nothing: kDefaultTimeLimitSeconds (and the body's time) from the start.
  std::optional<Clock::time_point> deadline;
  qint64 maxReplyBytes = kDefaultMaxReplyBytes;
  // Takes the reply as it arrives, instead of Result::reply; false ends the exchange as Failed.
  std::function<bool(QByteArrayView bytes)> replySink;
  // Bytes of the body the service has received (handed to the connection and acknowledged by the
  // peer) and the body's size, on the calling thread: at least every 20 ms while the body goes out
  // (so a cancel is heard), and whenever the figure grows. False ends the exchange as Cancelled.
  std::function<bool(qint64 received, qint64 total)> progress;

  QString caCertificatesFile;  // PEM authorities to trust instead of the system's
  // The proxy: nothing uses the environment's (http_proxy, https_proxy, no_proxy), an empty text
  // none, else "host:port".
  std::optional<QString> httpProxy;
  HVNRESTProxyCredentialDelegate *proxyLogins = nullptr;  // nothing: the program's
  std::stop_token stop;
};

struct Result {
  Outcome outcome = Outcome::Failed;
  long httpStatus = 0;  // of the reply; 407 also for a proxy's refusal of a tunnel
  QByteArray reply;     // Completed without a sink only
  QString contentType;
  QByteArray finalUrl;  // after redirects
  // The whole request body reached the connection: the service may have acted on it.
  bool bodyFullySent = false;
  QString failure;  // libcurl's description, for the log
};

Result perform(const Request &request);

// "completed", "failed", ...: for log lines.
const char *outcomeName(Outcome outcome);

}  // namespace HttpExchange
}  // namespace vesk
