#pragma once

#include <QByteArray>
#include <QString>
#include <expected>
#include <functional>
#include <stop_token>

namespace vesk {

// One Thrift message to the Evernote service: an HTTPS POST of `body` as application/x-thrift and
// the whole reply. Runs on the calling (share) thread; the stop token ends it at once.
struct EvernoteHttpRequest {
  QByteArray url;
  QByteArray body;
  QString caCertificatesFile;  // empty: the system's authorities
  int connectTimeOutSeconds = 30;
  // Ends the exchange when no byte moved in either direction for this long.
  int stallTimeOutSeconds = 60;
  std::stop_token stop;
};

struct EvernoteHttpFailure {
  enum class Kind {
    NoConnection,  // no connection, a broken one, a certificate that did not verify
    TimedOut,      // connect or stall time-out
    Cancelled,     // the stop token
    BadReply,      // an HTTP status other than 200, or a reply too large to be one
  };
  Kind kind = Kind::NoConnection;
  QString description;  // libcurl's words or the status, for the log
};

// The largest reply taken: one EDAM structure (a note comes back without its resources' bodies).
inline constexpr qsizetype kEvernoteMaxReplyBytes = 32 * 1024 * 1024;

using EvernoteHttpPost =
    std::function<std::expected<QByteArray, EvernoteHttpFailure>(const EvernoteHttpRequest &)>;

// The libcurl POST: TLS peers and host names verified, HTTP and HTTPS only, no redirects.
std::expected<QByteArray, EvernoteHttpFailure> postThriftMessage(
    const EvernoteHttpRequest &request);

}  // namespace vesk
