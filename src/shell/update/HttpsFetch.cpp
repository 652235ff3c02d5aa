/*
 * Performs HTTPS GETs with libcurl into either a memory buffer or a file descriptor. get and
 * download each build a Sink and hand it to perform, which configures the handle, runs the
 * transfer and turns libcurl's result and the Sink's flags into one Error kind. onData enforces
 * the byte cap as data arrives, and onProgress aborts the transfer once the Request's stop token
 * is set. download also flushes the file to disk before returning and unlinks it on every error.
 */
#include "shell/update/HttpsFetch.h"

#include "net/CurlLibrary.h"
#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include "platform/FileUtilities.h"
#include <memory>

namespace vesk::HttpsFetch {

namespace {

struct EasyFree {
  void operator()(CURL *handle) const { libcurl().curl_easy_cleanup(handle); }
};

constexpr long kMaxRedirects = 5;

// Shared by onData and onProgress through libcurl's user pointer. When memory is set the body goes
// there, otherwise to fd. The flags let perform tell its own aborts apart from network errors.
struct Sink {
  const Request &request;
  QByteArray *memory = nullptr;
  int fd = -1;
  qint64 written = 0;
  bool tooLarge = false;
  bool writeFailed = false;
};

size_t onData(char *data, size_t size, size_t count, void *user) {
  auto *sink = static_cast<Sink *>(user);
  const qint64 bytes = static_cast<qint64>(size * count);
  // Rejects the chunk that would pass the cap, so at most maxBytes are kept. With maxBytes 1024
  // and 1000 already written, a 100-byte chunk ends the transfer. Returning a count other than the
  // bytes given makes libcurl stop with a write error.
  if (sink->written + bytes > sink->request.maxBytes) {
    sink->tooLarge = true;
    return 0;
  }
  if (sink->memory) {
    sink->memory->append(data, bytes);
  } else {
    if (!FileUtilities::writeAll(sink->fd, QByteArrayView(data, bytes))) {
      sink->writeFailed = true;
      return 0;
    }
  }
  sink->written += bytes;
  return size * count;
}

// A non-zero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK; libcurl calls
// this periodically, so a stop is noticed even while the transfer stalls.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Sink *>(user)->request.stop.stop_requested() ? 1 : 0;
}

bool isCertificateFailure(CURLcode code) {
  switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return true;
    default:
      return false;
  }
}

std::expected<Reply, Error> perform(const Request &request, Sink &sink) {
  // Checked up front as well as restricted by CURLOPT_PROTOCOLS_STR, so that the error names the
  // address.
  if (request.url.scheme() != QLatin1String("https")) {
    return std::unexpected(
        Error{Error::Kind::Network,
              QStringLiteral("not an HTTPS address: %1").arg(request.url.toString())});
  }
  if (const auto loaded = CurlLibrary::load(); !loaded)
    return std::unexpected(Error{Error::Kind::Network, loaded.error().text});
  const std::unique_ptr<CURL, EasyFree> handle(libcurl().curl_easy_init());
  if (!handle) {
    return std::unexpected(Error{Error::Kind::Network, QStringLiteral("no HTTP handle")});
  }
  CURL *h = handle.get();
  const QByteArray url = request.url.toEncoded();
  const QByteArray caFile = request.caCertificatesFile.toLocal8Bit();
  char errorText[CURL_ERROR_SIZE] = {};
  libcurl().curl_easy_setopt(h, CURLOPT_URL, url.constData());
  // Keeps libcurl from using signals for timeouts, which it needs when running off the main
  // thread.
  libcurl().curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  libcurl().curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  // Redirects may only lead to HTTPS as well.
  libcurl().curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  libcurl().curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  libcurl().curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  libcurl().curl_easy_setopt(h, CURLOPT_USERAGENT, "Vesk/" VESK_VERSION);
  libcurl().curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.timeOutSeconds));
  // Stalled transfers end; slow ones that still move do not.
  libcurl().curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  libcurl().curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.timeOutSeconds));
  libcurl().curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  libcurl().curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.isEmpty()) {
    libcurl().curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
  }
  // Lets libcurl refuse a reply whose announced length is over the cap before any body arrives;
  // onData still catches replies that announce no length or a wrong one.
  libcurl().curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                             static_cast<curl_off_t>(request.maxBytes));
  libcurl().curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onData);
  libcurl().curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  libcurl().curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  libcurl().curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
  libcurl().curl_easy_setopt(h, CURLOPT_XFERINFODATA, &sink);
  libcurl().curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  const CURLcode code = libcurl().curl_easy_perform(h);

  // Checked before the CURLcode, because the Sink's flags explain an abort that libcurl reports
  // only as a write error.
  if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    return std::unexpected(
        Error{Error::Kind::TooLarge,
              QStringLiteral("the reply is larger than %1 bytes").arg(request.maxBytes)});
  }
  if (sink.writeFailed) {
    return std::unexpected(
        Error{Error::Kind::File,
              QStringLiteral("could not write the download: %1").arg(qt_error_string(errno))});
  }
  if (code == CURLE_ABORTED_BY_CALLBACK) {
    return std::unexpected(Error{Error::Kind::Cancelled, QStringLiteral("cancelled")});
  }
  if (code != CURLE_OK) {
    const QString text =
        QString::fromUtf8(*errorText ? errorText : libcurl().curl_easy_strerror(code));
    return std::unexpected(
        Error{isCertificateFailure(code) ? Error::Kind::Certificate : Error::Kind::Network, text});
  }
  long status = 0;
  const char *effective = nullptr;
  libcurl().curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  libcurl().curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective);
  // Redirects have been followed, so this is the final reply's status; any status outside 2xx is
  // an error even when a body came.
  if (status < 200 || status > 299) {
    return std::unexpected(
        Error{Error::Kind::HttpStatus, QStringLiteral("HTTP status %1").arg(status)});
  }
  Reply reply;
  // Falls back to the requested address when libcurl gives no effective URL.
  reply.finalUrl = QUrl::fromEncoded(effective ? QByteArray(effective) : url);
  reply.bytes = sink.written;
  return reply;
}

}  // namespace

std::expected<Reply, Error> get(const Request &request) {
  QByteArray body;
  Sink sink{request, &body};
  auto reply = perform(request, sink);
  if (reply) {
    reply->body = std::move(body);
  }
  return reply;
}

std::expected<Reply, Error> download(const Request &request, const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  // O_NOFOLLOW refuses a symbolic link at the path, O_TRUNC drops any earlier content, and mode
  // 0600 keeps the file private to the user.
  FileDescriptor fd(
      ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) {
    return std::unexpected(
        Error{Error::Kind::File,
              QStringLiteral("could not create %1: %2").arg(path, qt_error_string(errno))});
  }
  Sink sink{request, nullptr, fd.get()};
  auto reply = perform(request, sink);
  // The flush and close run only after a successful transfer, so a reply reported as success is on
  // disk.
  if (reply && (::fsync(fd.get()) != 0 || fd.close() != 0)) {
    reply = std::unexpected(
        Error{Error::Kind::File,
              QStringLiteral("could not write %1: %2").arg(path, qt_error_string(errno))});
  }
  fd.reset();
  // Every failure, whether in perform or in the flush, removes the file so that no partial data
  // stays under the path.
  if (!reply) {
    ::unlink(name.constData());
  }
  return reply;
}

}  // namespace vesk::HttpsFetch
