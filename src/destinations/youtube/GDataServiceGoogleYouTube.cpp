/*
 * Talks to the YouTube GData API over blocking HTTP exchanges. Each fetch, insert or delete builds
 * an Exchange and hands it to run, which refuses any address outside the configured API base,
 * signs in through ClientLogin when no token is cached, sends, and signs in once more when a
 * cached token draws a 401. send turns an Exchange into an HTTP request with the user agent, the
 * token headers, the body, limits and throttled progress, and maps a transfer that did not
 * complete, or a status outside 2xx, to a GDataError. The token stays cached between calls until
 * the credentials change.
 */
#include "destinations/youtube/GDataServiceGoogleYouTube.h"

#include <QUrl>
#include <QUuid>
#include <optional>
#include <variant>

#include "log/HVLog.h"
#include "net/MultipartBody.h"

namespace vesk {

// One request as a public call describes it; send adds the standard headers and limits. `reply`
// names the kind of reply the caller parses; send itself does not read it.
struct GDataServiceGoogleYouTube::Exchange {
  enum class Reply { Feed, Entry, Nothing };
  HttpExchange::Method method = HttpExchange::Method::Get;
  QString url;
  Reply reply = Reply::Nothing;
  QList<QByteArray> headers;
  // A form's bytes (the sign-in) or a streamed multipart body (the upload).
  std::variant<std::monostate, HttpExchange::Request::PlainBody, const MultipartBody *> body;
  // Empty when the caller wants no progress; only then does send leave the request without a
  // progress callback.
  UploadProgress progress;
};

namespace {

using Exchange = GDataServiceGoogleYouTube::Exchange;

Exchange exchangeOf(HttpExchange::Method method, const QString &url, Exchange::Reply reply) {
  Exchange exchange;
  exchange.method = method;
  exchange.url = url;
  exchange.reply = reply;
  return exchange;
}

// One raw header line: header("User-Agent", "x") gives "User-Agent: x".
QByteArray header(const char *name, const QString &value) {
  return QByteArray(name) + ": " + value.toUtf8();
}

// A reply that came but cannot be used: no transfer end, code kBadReply, no error name, and `why`
// as its text.
GDataError badReply(const QString &why) { return {{}, GDataError::kBadReply, {}, why}; }

}  // namespace

GDataServiceGoogleYouTube::GDataServiceGoogleYouTube(YoutubeServiceSettings settings)
    : mSettings(std::move(settings)) {}

void GDataServiceGoogleYouTube::setUserCredentialsWithUsername(const QString &user,
                                                               const QString &password) {
  // A changed user or password drops the cached token, so the next call signs in with the new
  // pair; setting the same pair keeps it.
  if (user != mUser || password != mPassword) mAuthToken.clear();
  mUser = user;
  mPassword = password;
}

void GDataServiceGoogleYouTube::setTimeouts(int connectSeconds, int stallSeconds) {
  mConnectTimeoutSeconds = connectSeconds;
  mStallTimeoutSeconds = stallSeconds;
}

QString GDataServiceGoogleYouTube::youTubeURLForUserID(const QString &user,
                                                       const QString &feedID) const {
  // The user is percent-encoded into a single path segment, a slash included: base "B", user "a b"
  // and feed "f" give "B/feeds/api/users/a%20b/f".
  return QStringLiteral("%1/feeds/api/users/%2/%3")
      .arg(mSettings.apiBase, QString::fromLatin1(QUrl::toPercentEncoding(user)), feedID);
}

QString GDataServiceGoogleYouTube::youTubeUploadURLForUserID(const QString &user,
                                                             const QString &clientID) const {
  return youTubeURLForUserID(user, kUserFeedIDUploads) + QStringLiteral("?client=") +
         QString::fromLatin1(QUrl::toPercentEncoding(clientID));
}

bool GDataServiceGoogleYouTube::isServiceURL(const QString &url) const {
  return !mSettings.apiBase.isEmpty() &&
         url.startsWith(mSettings.apiBase + QLatin1Char('/'), Qt::CaseInsensitive);
}

std::expected<void, GDataError> GDataServiceGoogleYouTube::fetchYouTubeFeedWithURL(
    const QString &url, const std::stop_token &stop) {
  const auto reply = run(exchangeOf(HttpExchange::Method::Get, url, Exchange::Reply::Feed), stop);
  if (!reply) return std::unexpected(reply.error());
  // Only the reply's shape is checked; its entries are not read.
  if (!YoutubeAtom::isFeed(*reply)) return std::unexpected(badReply(QStringLiteral("not a feed")));
  return {};
}

std::expected<std::vector<YoutubeAtom::Entry>, GDataError>
GDataServiceGoogleYouTube::fetchYouTubeFeedEntries(const QString &url,
                                                   const std::stop_token &stop) {
  const auto reply = run(exchangeOf(HttpExchange::Method::Get, url, Exchange::Reply::Feed), stop);
  if (!reply) return std::unexpected(reply.error());
  auto entries = YoutubeAtom::readFeed(*reply);
  if (!entries) return std::unexpected(badReply(entries.error().text));
  return std::move(*entries);
}

std::expected<YoutubeAtom::Entry, GDataError> GDataServiceGoogleYouTube::fetchYouTubeEntryWithURL(
    const QString &url, const std::stop_token &stop) {
  const auto reply = run(exchangeOf(HttpExchange::Method::Get, url, Exchange::Reply::Entry), stop);
  if (!reply) return std::unexpected(reply.error());
  auto entry = YoutubeAtom::readEntry(*reply);
  if (!entry) return std::unexpected(badReply(entry.error().text));
  return std::move(*entry);
}

std::expected<YoutubeAtom::Entry, GDataError>
GDataServiceGoogleYouTube::fetchYouTubeEntryByInsertingEntry(const UploadEntry &upload,
                                                             const QString &url,
                                                             const UploadProgress &progress,
                                                             const std::stop_token &stop) {
  // A random UUID in the boundary makes it unlikely to appear inside the entry or the video's
  // bytes.
  const QByteArray boundary = "END_OF_PART_" + QUuid::createUuid().toByteArray(QUuid::Id128);
  const auto body = MultipartBody::related(
      boundary,
      {{{"Content-Type: application/atom+xml; charset=UTF-8"}, upload.entry, {}},
       {{"Content-Type: " + upload.mimeType.toUtf8(), "Content-Transfer-Encoding: binary"},
        {},
        upload.filePath}});
  // A file that cannot be read fails here, before any sign-in or request.
  if (!body) {
    HVLogWithPrefix(LogCategory::Sharing, "YouTube: the video cannot be read: %s",
                    qUtf8Printable(body.error().text));
    return std::unexpected(GDataError{{},
                                      GDataError::kFileUnreadable,
                                      {},
                                      QStringLiteral("the video could not be read")});
  }
  Exchange exchange = exchangeOf(HttpExchange::Method::Post, url, Exchange::Reply::Entry);
  // RFC 5023: the slug is percent-encoded, which also keeps line breaks out of the header.
  exchange.headers = {"Slug: " + QUrl::toPercentEncoding(upload.slug)};
  // The exchange points into `body`, which outlives run because both end with this function.
  exchange.body = &*body;
  exchange.progress = progress;
  const auto reply = run(exchange, stop);
  if (!reply) return std::unexpected(reply.error());
  auto entry = YoutubeAtom::readEntry(*reply);
  if (!entry) {
    // The service took the video and answered with something the program cannot read.
    GDataError unread = badReply(entry.error().text);
    // The request went through and was answered, so the failure records that the body was
    // delivered even though the answer cannot be read.
    unread.transfer.bodyDelivered = true;
    return std::unexpected(unread);
  }
  return std::move(*entry);
}

std::expected<void, GDataError> GDataServiceGoogleYouTube::deleteYouTubeResourceURL(
    const QString &url, const std::stop_token &stop) {
  const auto reply =
      run(exchangeOf(HttpExchange::Method::Delete, url, Exchange::Reply::Nothing), stop);
  // Any 2xx reply counts as a deletion; its body is not read.
  if (!reply) return std::unexpected(reply.error());
  return {};
}

std::expected<QByteArray, GDataError> GDataServiceGoogleYouTube::run(const Exchange &exchange,
                                                                     const std::stop_token &stop) {
  // The sign-in token goes only to the service itself, never to an address a file or a reply named.
  if (!isServiceURL(exchange.url)) {
    return std::unexpected(badReply(QStringLiteral("not the service's address")));
  }
  // Checked before authToken, which may sign in: only a token cached before this call earns a
  // second sign-in, so a freshly obtained token that is refused is not retried.
  const bool signedInBefore = !mAuthToken.isEmpty();
  const auto token = authToken(stop);
  if (!token) return std::unexpected(token.error());
  auto reply = send(exchange, *token, stop);
  // The retry needs a completed exchange that returned 401; a transfer that failed or any other
  // status goes back as it is, and at most one retry is made.
  if (!reply && signedInBefore && reply.error().transfer.outcome == HttpExchange::Outcome::Completed &&
      reply.error().code == 401) {
    HVLogWithPrefix(LogCategory::Sharing, "YouTube: the sign-in is no longer taken (%s); again",
                    qUtf8Printable(reply.error().errorName));
    // Clearing the cache makes authToken sign in afresh rather than return the refused token.
    mAuthToken.clear();
    const auto fresh = authToken(stop);
    if (!fresh) return std::unexpected(fresh.error());
    reply = send(exchange, *fresh, stop);
  }
  return reply;
}

std::expected<QString, GDataError> GDataServiceGoogleYouTube::authToken(
    const std::stop_token &stop) {
  if (!mAuthToken.isEmpty()) return mAuthToken;
  // The sign-in goes straight to send without a token; its address is built from the same base
  // that run checks for other calls.
  Exchange exchange = exchangeOf(HttpExchange::Method::Post,
                                 mSettings.apiBase + QStringLiteral("/accounts/ClientLogin"),
                                 Exchange::Reply::Nothing);
  // Each value is percent-encoded, so an "&" or "=" cannot split the form: password "a&b" goes as
  // "a%26b".
  exchange.body = HttpExchange::Request::PlainBody{
      "Email=" + QUrl::toPercentEncoding(mUser) + "&Passwd=" + QUrl::toPercentEncoding(mPassword) +
          "&service=youtube&source=" + QUrl::toPercentEncoding(mSettings.clientID),
      "application/x-www-form-urlencoded"};
  const auto reply = send(exchange, std::nullopt, stop);
  if (!reply) return std::unexpected(reply.error());
  // The token is the value of the reply's "Auth" line; a reply without one becomes a bad reply,
  // and nothing is cached.
  const QString token = YoutubeAtom::lineValue(*reply, "Auth");
  if (token.isEmpty()) return std::unexpected(badReply(QStringLiteral("sign-in without a token")));
  mAuthToken = token;
  return token;
}

std::expected<QByteArray, GDataError> GDataServiceGoogleYouTube::send(
    const Exchange &exchange, const std::optional<QString> &token, const std::stop_token &stop) {
  HttpExchange::Request request;
  request.method = exchange.method;
  request.url = exchange.url.toUtf8();
  // Every request carries the user agent; the Authorization and developer key headers go only with
  // a token, so the sign-in form carries neither.
  request.headers = {header("User-Agent", mUserAgent)};
  if (token) {
    request.headers.append(header("Authorization", QStringLiteral("GoogleLogin auth=") + *token));
    request.headers.append(header("X-GData-Key", QStringLiteral("key=") + mDeveloperKey));
  }
  // The exchange's own headers, such as the upload's slug, come after the standard ones.
  request.headers.append(exchange.headers);
  // A monostate body sends no body, as for GET and DELETE.
  if (const auto *form = std::get_if<HttpExchange::Request::PlainBody>(&exchange.body)) {
    request.plainBody = *form;
  } else if (const auto *body = std::get_if<const MultipartBody *>(&exchange.body)) {
    request.body = *body;
  }
  request.connectTimeOutSeconds = mConnectTimeoutSeconds;
  request.timeOutSeconds = mStallTimeoutSeconds;
  request.maxReplyBytes = kMaxReplyBytes;
  request.caCertificatesFile = mSettings.caCertificatesFile;
  request.stop = stop;
  if (exchange.progress) {
    // At most every kProgressIntervalMs, and the last byte.
    auto lastReport = HttpExchange::Clock::time_point{};
    qint64 lastReported = -1;
    request.progress = [&, lastReport, lastReported](qint64 sent, qint64 total) mutable {
      const auto now = HttpExchange::Clock::now();
      // A repeated count is dropped, and so is any report before the interval has passed unless
      // `sent` has reached `total`. With an interval above 5 ms, calls at 0 ms with 10, at 5 ms
      // with 20 and at 7 ms with 100 of 100 pass on 10 and 100.
      if (sent == lastReported ||
          (sent < total && now - lastReport < std::chrono::milliseconds(kProgressIntervalMs))) {
        return true;
      }
      lastReport = now;
      lastReported = sent;
      // Skipped reports return true; a report that is passed on returns whatever the caller's
      // callback returns.
      return exchange.progress(sent, total);
    };
  }

  HttpExchange::Result result = HttpExchange::perform(request);
  if (result.outcome != HttpExchange::Outcome::Completed) {
    // A transfer that did not complete carries code 0 and the client's failure text, which tells
    // it apart from an HTTP refusal.
    return std::unexpected(GDataError{TransferEnd::of(result), 0, {}, result.failure});
  }
  if (result.httpStatus < 200 || result.httpStatus >= 300) {
    // The log drops the query: "B/x?client=c" is logged as "B/x".
    HVLogWithPrefix(LogCategory::Sharing, "YouTube: %s refused with status %ld",
                    exchange.url.section(QLatin1Char('?'), 0, 0).toUtf8().constData(),
                    result.httpStatus);
    // A refusal: the status, and the service's error name from its "Error=<name>" line.
    return std::unexpected(GDataError{TransferEnd::of(result), static_cast<int>(result.httpStatus),
                                      YoutubeAtom::lineValue(result.reply, "Error"),
                                      QStringLiteral("HTTP %1").arg(result.httpStatus)});
  }
  // The body of a 2xx reply, still unparsed; each caller reads it as the kind it expects.
  return std::move(result.reply);
}

}  // namespace vesk
