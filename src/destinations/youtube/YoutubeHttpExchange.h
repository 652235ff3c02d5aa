#pragma once

#include <QByteArray>
#include <QString>
#include <expected>
#include <functional>
#include <stop_token>
#include <vector>

namespace vesk {

// One HTTP/1.1 exchange with the video service over libcurl, run to its end on the calling worker
// thread. The request body is streamed from its parts (texts and a file), never held whole, so a
// video of any size costs a few buffers of memory.
namespace YoutubeHttpExchange {

// A piece of the request body: its bytes, or the whole file at `filePath`.
struct BodyPart {
  QByteArray bytes;
  QString filePath;
};

struct Request {
  QByteArray method = "GET";  // GET, POST or DELETE
  QByteArray url;
  std::vector<QByteArray> headers;  // "Name: value"
  std::vector<BodyPart> body;       // POST only
  QString caCertificatesFile;       // empty: the system's authorities
  int connectTimeoutSeconds = 30;
  // The exchange fails when nothing moves in either direction for this long.
  int stallTimeoutSeconds = 60;
  std::stop_token stop;  // a stop request ends the exchange at once as Cancelled
  // Bytes of the body handed to the connection so far, and the body's size; at most every
  // kProgressIntervalMs and once more when the last byte went out. Called on the worker.
  std::function<void(qint64 sent, qint64 total)> uploadProgress;
};

inline constexpr int kProgressIntervalMs = 100;
// Replies of the service are small Atom documents or a line of text.
inline constexpr qsizetype kMaxReplyBytes = 4 * 1024 * 1024;

struct Reply {
  long status = 0;
  QByteArray contentType;
  QByteArray body;
};

enum class Failure {
  NoConnection,  // the host could not be found or reached, or the connection broke
  TimedOut,      // no connection within the connect time-out, or a stall
  TLSFailed,     // the peer's certificate or name did not verify
  Cancelled,
  TooLarge,  // the reply passed kMaxReplyBytes
  FileUnreadable,
  Failed,
};

std::expected<Reply, Failure> perform(const Request &request);

}  // namespace YoutubeHttpExchange
}  // namespace vesk
