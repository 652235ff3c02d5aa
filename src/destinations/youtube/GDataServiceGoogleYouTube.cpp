#include "destinations/youtube/GDataServiceGoogleYouTube.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUuid>
#include <optional>
#include <type_traits>
#include <variant>

#include "log/HVLog.h"
#include "platform/MainThread.h"

namespace vesk {

// What an operation's worker hands to the GUI thread: a feed (nothing to keep), an entry, or
// the failure.
struct GDataResult {
  std::optional<GDataError> error;
  std::optional<YoutubeAtom::Entry> entry;
};

struct GDataServiceGoogleYouTube::Exchange {
  enum class Reply { Feed, Entry, Nothing };
  QByteArray method;
  QString url;
  Reply reply = Reply::Nothing;
  std::vector<QByteArray> headers;
  std::vector<YoutubeHttpExchange::BodyPart> body;
  bool reportsProgress = false;
};

namespace {

GDataServiceGoogleYouTube::Exchange exchangeOf(const QByteArray &method, const QString &url,
                                               GDataServiceGoogleYouTube::Exchange::Reply reply) {
  GDataServiceGoogleYouTube::Exchange exchange;
  exchange.method = method;
  exchange.url = url;
  exchange.reply = reply;
  return exchange;
}

QByteArray header(const char *name, const QString &value) {
  return QByteArray(name) + ": " + value.toUtf8();
}

GDataError errorOf(YoutubeHttpExchange::Failure failure) {
  using enum YoutubeHttpExchange::Failure;
  switch (failure) {
    case NoConnection:
      return {GDataError::kNotConnectedToInternet, {}, QStringLiteral("no connection")};
    case TimedOut:
      return {GDataError::kTimedOut, {}, QStringLiteral("timed out")};
    case TLSFailed:
      return {GDataError::kSecureConnectionFailed, {}, QStringLiteral("TLS verification failed")};
    case Cancelled:
      return {GDataError::kCancelled, {}, QStringLiteral("cancelled")};
    case TooLarge:
      return {GDataError::kBadReply, {}, QStringLiteral("reply too large")};
    case FileUnreadable:
      return {GDataError::kFileUnreadable, {}, QStringLiteral("the video could not be read")};
    case Failed:
      break;
  }
  return {GDataError::kBadReply, {}, QStringLiteral("HTTP failure")};
}

// A refusal: the status, and the service's error name from its "Error=<name>" line.
GDataError refusal(const YoutubeHttpExchange::Reply &reply) {
  return {static_cast<int>(reply.status), YoutubeAtom::lineValue(reply.body, "Error"),
          QStringLiteral("HTTP %1").arg(reply.status)};
}

bool succeeded(const YoutubeHttpExchange::Reply &reply) {
  return reply.status >= 200 && reply.status < 300;
}

using Completion = std::function<void(GDataServiceTicket &, const GDataResult &)>;

// The completion of an operation: `finished` with nothing to hand over (Finished) or with the
// entry the service answered (EntryFinished), or `failed`.
template <class Finish>
Completion completion(Finish finished, GDataServiceGoogleYouTube::Failed failed) {
  return [finished = std::move(finished), failed = std::move(failed)](GDataServiceTicket &ticket,
                                                                      const GDataResult &result) {
    if (result.error) {
      failed(ticket, *result.error);
    } else if constexpr (std::is_invocable_v<const Finish &, GDataServiceTicket &>) {
      finished(ticket);
    } else {
      finished(ticket, *result.entry);
    }
  };
}

}  // namespace

GDataServiceTicket::~GDataServiceTicket() = default;

void GDataServiceTicket::cancelTicket() {
  if (mCancelled || mFinished) return;
  mCancelled = true;
  mWorker.request_stop();
  mComplete = nullptr;
  // The service may hold the last reference to this ticket: keep it until the call returns.
  const Ptr self = shared_from_this();
  mService->mRunning.erase(self);
}

GDataServiceGoogleYouTube::Ptr GDataServiceGoogleYouTube::create(
    const YoutubeServiceSettings &settings) {
  return Ptr(new GDataServiceGoogleYouTube(settings));
}

GDataServiceGoogleYouTube::~GDataServiceGoogleYouTube() = default;

void GDataServiceGoogleYouTube::setUserAgent(const QString &userAgent) {
  const std::scoped_lock lock(mMutex);
  mUserAgent = userAgent;
}

void GDataServiceGoogleYouTube::setYouTubeDeveloperKey(const QString &key) {
  const std::scoped_lock lock(mMutex);
  mDeveloperKey = key;
}

void GDataServiceGoogleYouTube::setUserCredentialsWithUsername(const QString &user,
                                                               const QString &password) {
  const std::scoped_lock lock(mMutex);
  if (user != mUser || password != mPassword) mAuthToken.clear();
  mUser = user;
  mPassword = password;
}

QString GDataServiceGoogleYouTube::username() const {
  const std::scoped_lock lock(mMutex);
  return mUser;
}

QString GDataServiceGoogleYouTube::password() const {
  const std::scoped_lock lock(mMutex);
  return mPassword;
}

void GDataServiceGoogleYouTube::setTimeouts(int connectSeconds, int stallSeconds) {
  const std::scoped_lock lock(mMutex);
  mConnectTimeoutSeconds = connectSeconds;
  mStallTimeoutSeconds = stallSeconds;
}

void GDataServiceGoogleYouTube::setServiceUploadProgressSelector(UploadProgress progress) {
  mUploadProgress = std::move(progress);
}

QString GDataServiceGoogleYouTube::youTubeURLForUserID(const QString &user,
                                                       const QString &feedID) const {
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

GDataServiceGoogleYouTube::TicketPtr GDataServiceGoogleYouTube::fetchYouTubeFeedWithURL(
    const QString &url, Finished finished, Failed failed) {
  return start(exchangeOf("GET", url, Exchange::Reply::Feed),
               completion(std::move(finished), std::move(failed)));
}

GDataServiceGoogleYouTube::TicketPtr GDataServiceGoogleYouTube::fetchYouTubeEntryWithURL(
    const QString &url, EntryFinished finished, Failed failed) {
  return start(exchangeOf("GET", url, Exchange::Reply::Entry),
               completion(std::move(finished), std::move(failed)));
}

GDataServiceGoogleYouTube::TicketPtr GDataServiceGoogleYouTube::fetchYouTubeEntryByInsertingEntry(
    const UploadEntry &upload, const QString &url, EntryFinished finished, Failed failed) {
  const QByteArray boundary = "END_OF_PART_" + QUuid::createUuid().toByteArray(QUuid::Id128);
  Exchange exchange = exchangeOf("POST", url, Exchange::Reply::Entry);
  exchange.reportsProgress = true;
  exchange.headers = {
      // RFC 5023: the slug is percent-encoded, which also keeps line breaks out of the header.
      "Slug: " + QUrl::toPercentEncoding(upload.slug),
      "Content-Type: multipart/related; boundary=\"" + boundary + '"',
  };
  exchange.body = {
      {"--" + boundary + "\r\nContent-Type: application/atom+xml; charset=UTF-8\r\n\r\n" +
           upload.entry + "\r\n--" + boundary + "\r\nContent-Type: " + upload.mimeType.toUtf8() +
           "\r\nContent-Transfer-Encoding: binary\r\n\r\n",
       {}},
      {{}, upload.filePath},
      {"\r\n--" + boundary + "--\r\n", {}},
  };
  return start(std::move(exchange), completion(std::move(finished), std::move(failed)));
}

GDataServiceGoogleYouTube::TicketPtr GDataServiceGoogleYouTube::deleteYouTubeResourceURL(
    const QString &url, Finished finished, Failed failed) {
  return start(exchangeOf("DELETE", url, Exchange::Reply::Nothing),
               completion(std::move(finished), std::move(failed)));
}

void GDataServiceGoogleYouTube::cancelAllTickets() {
  const std::set<TicketPtr> running = mRunning;
  for (const TicketPtr &ticket : running) ticket->cancelTicket();
}

GDataServiceGoogleYouTube::TicketPtr GDataServiceGoogleYouTube::start(
    Exchange exchange, std::function<void(GDataServiceTicket &, const GDataResult &)> complete) {
  TicketPtr ticket(new GDataServiceTicket(shared_from_this()));
  ticket->mComplete = std::move(complete);
  mRunning.insert(ticket);
  // The worker holds no reference of its own: the ticket (kept by mRunning or its owner) outlives
  // it, since destroying the ticket stops and joins the worker first.
  ticket->mWorker = std::jthread(
      [this, raw = ticket.get(), exchange = std::move(exchange)](std::stop_token stop) {
        GDataResult result = run(exchange, stop, raw);
        // Without an application the call could not be handed over, and this thread must never
        // drop the last reference to its own ticket.
        if (stop.stop_requested() || QCoreApplication::instance() == nullptr) return;
        if (TicketPtr self = raw->weak_from_this().lock()) {
          MainThread::run([self = std::move(self), result = std::move(result)] {
            self->mService->finish(self, result);
          });
        }
      });
  return ticket;
}

void GDataServiceGoogleYouTube::finish(const TicketPtr &ticket, const GDataResult &result) {
  if (ticket->mCancelled || ticket->mFinished) return;
  ticket->mFinished = true;
  const auto complete = std::move(ticket->mComplete);
  ticket->mComplete = nullptr;
  mRunning.erase(ticket);
  if (complete) complete(*ticket, result);
}

std::expected<QString, GDataError> GDataServiceGoogleYouTube::authToken(std::stop_token stop) {
  QString user;
  QString password;
  {
    const std::scoped_lock lock(mMutex);
    if (!mAuthToken.isEmpty()) return mAuthToken;
    user = mUser;
    password = mPassword;
  }
  Exchange exchange =
      exchangeOf("POST", mSettings.apiBase + QStringLiteral("/accounts/ClientLogin"),
                 Exchange::Reply::Nothing);
  exchange.headers = {"Content-Type: application/x-www-form-urlencoded"};
  exchange.body = {{"Email=" + QUrl::toPercentEncoding(user) +
                        "&Passwd=" + QUrl::toPercentEncoding(password) +
                        "&service=youtube&source=" + QUrl::toPercentEncoding(mSettings.clientID),
                    {}}};
  const auto reply = send(exchange, std::nullopt, stop, nullptr);
  if (!reply) return std::unexpected(reply.error());
  const QString token = YoutubeAtom::lineValue(reply->body, "Auth");
  if (token.isEmpty()) {
    return std::unexpected(
        GDataError{GDataError::kBadReply, {}, QStringLiteral("sign-in without a token")});
  }
  const std::scoped_lock lock(mMutex);
  // Credentials changed while signing in: the token belongs to the old ones, so keep it only for
  // this operation.
  if (mUser == user && mPassword == password) mAuthToken = token;
  return token;
}

GDataResult GDataServiceGoogleYouTube::run(const Exchange &exchange, std::stop_token stop,
                                           GDataServiceTicket *ticket) {
  // The sign-in token goes only to the service itself, never to an address a file or a reply named.
  if (!isServiceURL(exchange.url)) {
    return {GDataError{GDataError::kBadReply, {}, QStringLiteral("not the service's address")}, {}};
  }
  const auto token = authToken(stop);
  if (!token) return {token.error(), {}};
  const auto reply = send(exchange, *token, stop, ticket);
  if (!reply) return {reply.error(), {}};
  switch (exchange.reply) {
    case Exchange::Reply::Feed:
      if (!YoutubeAtom::isFeed(reply->body)) {
        return {GDataError{GDataError::kBadReply, {}, QStringLiteral("not a feed")}, {}};
      }
      return {};
    case Exchange::Reply::Entry: {
      auto entry = YoutubeAtom::readEntry(reply->body);
      if (!entry) return {GDataError{GDataError::kBadReply, {}, entry.error().text}, {}};
      return {std::nullopt, std::move(*entry)};
    }
    case Exchange::Reply::Nothing:
      break;
  }
  return {};
}

std::expected<YoutubeHttpExchange::Reply, GDataError> GDataServiceGoogleYouTube::send(
    const Exchange &exchange, const std::optional<QString> &token, std::stop_token stop,
    GDataServiceTicket *ticket) {
  YoutubeHttpExchange::Request request;
  request.method = exchange.method;
  request.url = exchange.url.toUtf8();
  request.body = exchange.body;
  request.caCertificatesFile = mSettings.caCertificatesFile;
  request.stop = std::move(stop);
  {
    const std::scoped_lock lock(mMutex);
    request.headers = {header("User-Agent", mUserAgent)};
    if (token) {
      request.headers.push_back(
          header("Authorization", QStringLiteral("GoogleLogin auth=") + *token));
      request.headers.push_back(header("X-GData-Key", QStringLiteral("key=") + mDeveloperKey));
    }
    request.connectTimeoutSeconds = mConnectTimeoutSeconds;
    request.stallTimeoutSeconds = mStallTimeoutSeconds;
  }
  request.headers.insert(request.headers.end(), exchange.headers.begin(), exchange.headers.end());
  if (exchange.reportsProgress && ticket) {
    request.uploadProgress = [raw = ticket](qint64 sent, qint64 total) {
      MainThread::run([weak = raw->weak_from_this(), sent, total] {
        const GDataServiceTicket::Ptr ticket = weak.lock();
        if (!ticket || ticket->mCancelled || ticket->mFinished) return;
        if (const auto progress = ticket->mService->mUploadProgress) progress(*ticket, sent, total);
      });
    };
  }

  auto reply = YoutubeHttpExchange::perform(request);
  if (!reply) return std::unexpected(errorOf(reply.error()));
  if (!succeeded(*reply)) {
    HVLogWithPrefix(LogCategory::Sharing, "YouTube: %s refused with status %ld",
                    exchange.method.constData(), reply->status);
    return std::unexpected(refusal(*reply));
  }
  return std::move(*reply);
}

}  // namespace vesk
