/*
 * Builds and performs one REST request. The constructor seeds the string parameters and the limits
 * from the server and the options, and the add methods fill the string and data parameter sets.
 * performAndReturnResponse adds the generated parameters, builds the URL and body through the
 * verb's overrides, runs attempts through HttpExchange and turns the last result into a response
 * whose error becomes the server's last error. A URL and parameter list with secrets masked are
 * logged alongside the real ones.
 */
#include "net/HVNRESTCall.h"

#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "log/HVLog.h"
#include "net/HVNRESTCallProgressObserver.h"
#include "net/HVNRESTString.h"
#include "net/HttpExchange.h"
#include "net/RESTLogText.h"

namespace vesk {

namespace {

// Failure lines carry both the REST-call and the error category bits.
constexpr std::uint32_t kRESTErrorLog = LogCategory::RESTCall | LogCategory::Error;

}  // namespace

HVNRESTCall::HVNRESTCall(const QString &method, HVNRESTServer &server,
                         const RESTCallOptions &options)
    : mServer(server), mMethod(method) {
  // A null method name makes a call addressed by its URL alone (an upload endpoint).
  if (!method.isNull()) mParameters.set(QStringLiteral("method"), method);
  // Common parameters come after `method`, so a `method` among them replaces the one set above;
  // later addParameter calls replace both.
  for (const auto &[name, value] : server.commonParameters()) mParameters.set(name, value);
  // Each limit takes the option when present, else the server's value at construction; later
  // changes to the server do not reach this call.
  mMaxNumberOfAttempts = options.maxNumberOfAttempts.value_or(server.maxNumberOfAttempts());
  mTimeOutSeconds = options.timeOutSeconds.value_or(server.timeOut());
  mTimeLimitSeconds = options.timeLimitSeconds.value_or(server.timeLimit());
}

bool HVNRESTCall::addParameter(const QString &name, const QVariant &value) {
  // QByteArray values go to the data parameters, which only a POST body carries and a GET query
  // never shows.
  if (value.typeId() == QMetaType::QByteArray) return addParameterData(name, value.toByteArray());
  return mParameters.set(name, value);
}

bool HVNRESTCall::addParameterData(const QString &name, const QByteArray &data) {
  return mDataParameters.set(name, data);
}

void HVNRESTCall::addParameters(const RESTParameters &parameters) {
  for (const auto &[name, value] : parameters) addParameter(name, value);
}

void HVNRESTCall::setObserver(HVNRESTCallProgressObserver *observer, const QVariant &progressId) {
  mObserver = observer;
  mProgressId = progressId;
}

QString HVNRESTCall::generateURL() const {
  return QStringLiteral("http%1://%2%3")
      .arg(usesSSL() ? QStringLiteral("s") : QString(), mServer.hostAndPath(),
           generateURLParameters());
}

void HVNRESTCall::addGeneratedParameters() {
  // The server computes these from the string parameters as they are now; parameters added after
  // this are not part of that computation.
  for (const auto &[name, value] : mServer.generatedParameters(mParameters)) {
    mParameters.set(name, value);
  }
}

QString HVNRESTCall::urlForLog() const {
  RESTParameters shown;
  for (const auto &[name, value] : mParameters) {
    // Secret values are masked but their names kept, so the logged query has the same shape as the
    // real one.
    shown.set(name, RESTLogText::isSecretName(name) ? QString::fromLatin1(RESTLogText::kRedacted)
                                                    : value);
  }
  // Only a GET shows a query; a POST's parameters are logged by logPostParameters instead.
  const QString query = std::strcmp(requestMethod(), "GET") == 0
                            ? HVNRESTServer::generateURLParameters(shown)
                            : QString();
  return QStringLiteral("http%1://%2%3")
      .arg(usesSSL() ? QStringLiteral("s") : QString(), mServer.hostAndPath(), query);
}

void HVNRESTCall::logPostParameters() const {
  QString text;
  for (const auto &[name, value] : mParameters) {
    if (name == QLatin1String("password")) continue;  // never named in the log at all
    const QString shown =
        RESTLogText::isSecretName(name) ? QString::fromLatin1(RESTLogText::kRedacted)
                                        : value.toString();
    text += QStringLiteral("%1 = %2; ").arg(name, shown);
  }
  for (const auto &[name, value] : mDataParameters) {
    // Data parameters are shown by size only, e.g. a 2048-byte file as `photo = <2048 bytes>; `.
    text += QStringLiteral("%1 = <%2 bytes>; ").arg(name).arg(value.toByteArray().size());
  }
  HVLogWithPrefix(LogCategory::RESTCall, "Post Parameters: %s", qPrintable(text));
}

std::unique_ptr<HVNRESTResponse> HVNRESTCall::performAndReturnResponse() {
  using HttpExchange::Outcome;
  // Generated parameters are added before either URL is built, so the real and the logged URL hold
  // the same parameters.
  addGeneratedParameters();
  const QString url = generateURL();
  const QString loggedURL = urlForLog();
  HVLogWithPrefix(LogCategory::RESTCall, "REST REQUEST: %s", qPrintable(loggedURL));
  // An empty host and path leaves no URL to call; the caller gets nullptr instead of a response.
  if (mServer.hostAndPath().isEmpty()) {
    HVLogWithPrefix(LogCategory::Verbose, "HVNRESTCall: Failed to create a request for URL %s",
                    qPrintable(loggedURL));
    return nullptr;
  }
  // Only a POST yields a body; its presence picks the POST method and the post-parameter log line.
  const std::optional<MultipartBody> body = createBody();
  if (body) logPostParameters();

  HttpExchange::Request request;
  request.url = url.toUtf8();
  if (body) {
    request.method = HttpExchange::Method::Post;
    // The request points at `body`, which lives until this function returns, past every attempt.
    request.body = &*body;
  }
  // Both limits are floored at one second: a 0 or negative setting still gives a 1-second read
  // time-out and deadline.
  request.timeOutSeconds = std::max(1, mTimeOutSeconds);
  if (mObserver != nullptr) {
    // The lambda copies the observer pointer and id; the total it is given is ignored.
    request.progress = [observer = mObserver, id = mProgressId](qint64 sent, qint64) {
      return observer->updateProgress(sent, id);
    };
  }
  request.caCertificatesFile = mServer.caCertificatesFile();
  request.httpProxy = mServer.httpProxy();
  request.proxyLogins = mServer.delegate();
  request.stop = mServer.stopToken();
  // One deadline covers all attempts and the sleeps between them, so retries cannot stretch the
  // call past the time limit.
  request.deadline =
      HttpExchange::Clock::now() + std::chrono::seconds(std::max(1, mTimeLimitSeconds));

  HttpExchange::Result result;
  bool failed = false;
  for (int attempt = 1;; ++attempt) {
    result = HttpExchange::perform(request);
    // A proxy that wants a login the program could not give fails every attempt alike.
    const bool proxyRefused = TransferEnd::of(result).proxyRefused();
    // Success is a completed exchange with a non-empty reply; a proxy refusal does not count as
    // failed, so it skips the retries and becomes its own error below.
    failed = !proxyRefused && (result.outcome != Outcome::Completed || result.reply.isEmpty());
    if (!failed) break;
    if (result.outcome == Outcome::SSLFailed) {
      HVLogWithPrefix(kRESTErrorLog, "HVNRESTCall %s to %s failed SSL validation.",
                      qPrintable(mMethod), qPrintable(loggedURL));
    } else if (result.outcome == Outcome::Completed) {
      // The service answered, with nothing in the reply: no time-out, whatever its status says.
      HVLogWithPrefix(kRESTErrorLog,
                      "HVNRESTCall %s to %s got a reply without a body (HTTP status %ld)",
                      qPrintable(mMethod), qPrintable(loggedURL), result.httpStatus);
    } else if (result.outcome == Outcome::TimedOut) {
      HVLogWithPrefix(kRESTErrorLog, "HVNRESTCall %s to %s timed out", qPrintable(mMethod),
                      qPrintable(loggedURL));
    } else {
      HVLogWithPrefix(kRESTErrorLog, "HVNRESTCall %s to %s failed", qPrintable(mMethod),
                      qPrintable(loggedURL));
    }
    // A body that reached the service may have been acted on: sending it again could store it
    // twice. The caller decides (the upload asks the service how far it got).
    if (result.bodyFullySent) {
      HVLogWithPrefix(kRESTErrorLog, "HVNRESTCall %s: body was delivered, not sending it again",
                      qPrintable(mMethod));
      break;
    }
    // A reply too large for a document would be as large again.
    if (result.outcome == Outcome::TooLarge) break;
    // With the default of 4 attempts the waits are 100, 200 and 300 ms; a stop request or a passed
    // deadline ends the loop without another try.
    if (attempt >= mMaxNumberOfAttempts || request.stop.stop_requested() ||
        HttpExchange::Clock::now() >= *request.deadline) {
      break;
    }
    HVLogWithPrefix(LogCategory::Verbose, "HVNRESTCall: Attempting call again.");
    std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
  }

  // The factory picks the response class, e.g. a stream response that keeps the raw bytes.
  std::unique_ptr<HVNRESTResponse> response = mResponseFactory();
  TransferEnd end = TransferEnd::of(result);
  // A request without a body (the service's GET calls, deletes among them) reached the service
  // whole once anyone answered it; without an answer nobody can say.
  if (!body && result.outcome == Outcome::Completed) end.bodyDelivered = true;
  // The transfer end is set before data or error is read, so every error taken from the reply
  // carries it.
  response->setTransfer(end, result.contentType);
  // Checked in this order: a failed completed exchange is an empty reply, and a proxy refusal is
  // reached only when the exchange did not fail.
  if (failed && result.outcome == Outcome::Completed) {
    // The service answered, with no bytes (an empty 500): a reply that cannot be used, not a
    // network that is missing.
    response->initWithError(RESTError::serverNotResponding(end));
  } else if (failed && result.outcome == Outcome::TooLarge) {
    response->initWithError(RESTError::replyTooLarge(end));
  } else if (failed && result.outcome == Outcome::SSLFailed) {
    response->initWithError(RESTError::sslFailed(end));
  } else if (failed) {
    response->initWithError(RESTError::requestFailed(end));
  } else if (end.proxyRefused()) {
    response->initWithError(RESTError::proxyAuthenticationRequired(end));
  } else {
    response->initWithData(result.reply);
  }
  // Any error, from the transport or the reply, becomes the server's last error; a success leaves
  // that error as it was.
  if (const std::optional<RESTError> &error = response->restError()) mServer.recordError(*error);
  return response;
}

QString HVNRESTGetCall::generateURLParameters() const {
  return HVNRESTServer::generateURLParameters(parameters());
}

// String and data parameters go into one multipart body, and the URL stays without a query.
std::optional<MultipartBody> HVNRESTPostCall::createBody() const {
  return MultipartBody::create(parameters(), dataParameters());
}

}  // namespace vesk
