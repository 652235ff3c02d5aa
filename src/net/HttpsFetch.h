#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <expected>
#include <optional>
#include <stop_token>

#include "net/HttpExchange.h"

namespace vesk {

// Downloads over HTTPS through the program's HTTP client (HttpExchange), on the calling thread:
// certificates and host names always checked, redirects followed only to HTTPS, a size cap and a
// total time limit on every reply, the proxy and its login as every exchange has them. Used by the
// updater and the marketing downloads (worker threads).
namespace HttpsFetch {

struct Request {
  QUrl url;
  // PEM file of the authorities to trust instead of the system's; empty: the system's.
  QString caCertificatesFile;
  qint64 maxBytes = 1 << 20;
  // Seconds without a byte moving, and to connect.
  int timeOutSeconds = 60;
  std::stop_token stop;
  // Seconds the whole download may take; nothing: ten minutes plus the time `maxBytes` need at the
  // slowest rate the client allows (HttpExchange::kSlowestBodyBytesPerSecond).
  std::optional<int> timeLimitSeconds = std::nullopt;
};

struct Error {
  enum class Kind {
    Transfer,    // no whole reply: `outcome` says why
    HttpStatus,  // a reply with a status other than 2xx
    File,        // the download could not be written
  };
  Kind kind = Kind::Transfer;
  HttpExchange::Outcome outcome = HttpExchange::Outcome::Failed;
  QString text;
};

struct Reply {
  QByteArray body;  // empty when written to a file
  QUrl finalUrl;    // after redirects
  qint64 bytes = 0;
};

// The whole reply in memory.
std::expected<Reply, Error> get(const Request &request);
// The reply written to `path` (created 0600, truncated); on any error the file is removed.
std::expected<Reply, Error> download(const Request &request, const QString &path);

}  // namespace HttpsFetch
}  // namespace vesk
