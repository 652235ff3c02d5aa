/*
 * Fetches one HTTPS address through a single HttpExchange and maps its result to a Reply or an
 * Error. fetch() checks the scheme, builds the exchange from the Request, runs it, then judges the
 * result in a fixed order: size cap, other transfer failures, then HTTP status. get() keeps the
 * reply in memory. download() opens the target file first and gives fetch a sink that writes each
 * chunk, then syncs and closes the file, and unlinks it whenever the result is an error. A write
 * failure takes precedence over the transfer error it leads to.
 */
#include "net/HttpsFetch.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include "platform/FileUtilities.h"

namespace vesk::HttpsFetch {

namespace {

// Passed as the exchange's redirect limit; httpsOnly is set alongside it.
constexpr int kMaxRedirects = 5;

// `sink` takes the reply instead of the result when given.
std::expected<Reply, Error> fetch(const Request &request,
                                  std::function<bool(QByteArrayView)> sink) {
  if (request.url.scheme() != QLatin1String("https")) {
    return std::unexpected(
        Error{Error::Kind::Transfer, HttpExchange::Outcome::Failed,
              QStringLiteral("not an HTTPS address: %1").arg(request.url.toString())});
  }
  HttpExchange::Request exchange;
  exchange.url = request.url.toEncoded();
  exchange.httpsOnly = true;
  exchange.maxRedirects = kMaxRedirects;
  exchange.timeOutSeconds = request.timeOutSeconds;
  // A download as large as it may be takes its time at the slowest rate the client allows.
  exchange.deadline =
      request.timeLimitSeconds
          ? HttpExchange::Clock::now() + std::chrono::seconds(*request.timeLimitSeconds)
          : HttpExchange::deadlineFor(request.maxBytes);
  exchange.maxReplyBytes = request.maxBytes;
  exchange.replySink = std::move(sink);
  exchange.caCertificatesFile = request.caCertificatesFile;
  exchange.stop = request.stop;
  HttpExchange::Result result = HttpExchange::perform(exchange);
  // Checked before the general failure case so the text names the cap. With the default maxBytes
  // of 1 << 20, it reads "larger than 1048576 bytes".
  if (result.outcome == HttpExchange::Outcome::TooLarge) {
    return std::unexpected(
        Error{Error::Kind::Transfer, result.outcome,
              QStringLiteral("the reply is larger than %1 bytes").arg(request.maxBytes)});
  }
  if (result.outcome != HttpExchange::Outcome::Completed) {
    return std::unexpected(
        Error{Error::Kind::Transfer, result.outcome,
              QStringLiteral("%1: %2").arg(QLatin1String(HttpExchange::outcomeName(result.outcome)),
                                           result.failure)});
  }
  // Reached only for a Completed transfer. A 404 becomes Kind::HttpStatus with outcome Completed.
  if (result.httpStatus < 200 || result.httpStatus > 299) {
    return std::unexpected(Error{Error::Kind::HttpStatus, result.outcome,
                                 QStringLiteral("HTTP status %1").arg(result.httpStatus)});
  }
  Reply reply;
  reply.finalUrl = QUrl::fromEncoded(result.finalUrl);
  // The size is read while the bytes are still in result.reply, before they are moved into the
  // Reply.
  reply.bytes = result.reply.size();
  reply.body = std::move(result.reply);
  return reply;
}

}  // namespace

// An empty std::function is the "no sink" case.
std::expected<Reply, Error> get(const Request &request) { return fetch(request, {}); }

std::expected<Reply, Error> download(const Request &request, const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  // O_TRUNC empties an existing file and O_NOFOLLOW refuses a symbolic link at `path`. The 0600
  // mode applies only when the file is created.
  FileDescriptor fd(
      ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) {
    return std::unexpected(
        Error{Error::Kind::File, HttpExchange::Outcome::Failed,
              QStringLiteral("could not create %1: %2").arg(path, qt_error_string(errno))});
  }
  qint64 written = 0;
  int writeError = 0;
  // errno is captured at the failing write, because later calls may overwrite it before the error
  // text is built.
  auto reply = fetch(request, [&](QByteArrayView bytes) {
    if (!FileUtilities::writeAll(fd.get(), bytes)) {
      writeError = errno;
      return false;
    }
    written += bytes.size();
    return true;
  });
  if (writeError != 0) {
    reply = std::unexpected(
        Error{Error::Kind::File, HttpExchange::Outcome::Failed,
              QStringLiteral("could not write the download: %1").arg(qt_error_string(writeError))});
  } else if (reply && (::fsync(fd.get()) != 0 || fd.close() != 0)) {
    // fsync runs before close, so a download reported as complete has reached the disk. If fsync
    // fails, close is skipped and reset() below closes the descriptor.
    reply = std::unexpected(
        Error{Error::Kind::File, HttpExchange::Outcome::Failed,
              QStringLiteral("could not write %1: %2").arg(path, qt_error_string(errno))});
  }
  // Closes the descriptor on every path before any unlink.
  fd.reset();
  if (!reply) {
    ::unlink(name.constData());
    return reply;
  }
  // The count the sink actually wrote replaces the in-memory size that fetch measured.
  reply->bytes = written;
  return reply;
}

}  // namespace vesk::HttpsFetch
