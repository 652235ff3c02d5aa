#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <expected>
#include <stop_token>

namespace vesk {

// Plain GET requests over HTTPS with libcurl, on the calling thread: certificates and host names
// always checked, redirects followed only to HTTPS, a size cap on every reply. Used by the updater
// and the marketing downloads (worker threads).
namespace HttpsFetch {

struct Request {
  QUrl url;
  // PEM file of the authorities to trust instead of the system's; empty: the system's.
  QString caCertificatesFile;
  qint64 maxBytes = 1 << 20;
  int timeOutSeconds = 60;
  std::stop_token stop;
};

struct Error {
  enum class Kind { Network, Certificate, HttpStatus, TooLarge, Cancelled, File };
  Kind kind = Kind::Network;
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
