#include "net/HttpExchange.h"

#include <QHash>
#include <QUrl>
#include <QUrlQuery>
#include <mutex>

#include "log/HVLog.h"
#include "net/HttpTransfer.h"
#include "net/MultipartBody.h"
#include "net/RESTLogText.h"

namespace vesk {

namespace {

// A proxy that refuses the logins it is given is asked this many times, then the exchange ends.
constexpr int kMaxProxyLogins = 3;

std::mutex gProxyLoginsMutex;
std::shared_ptr<HVNRESTProxyCredentialDelegate> gProxyLogins;  // guarded
// The schemes each proxy offered in its last request for a login (libcurl's bits), by host.
QHash<QString, unsigned long> gProxySchemes;                   // guarded

const char *methodName(HttpExchange::Method method) {
  switch (method) {
    case HttpExchange::Method::Get:
      return "GET";
    case HttpExchange::Method::Post:
      return "POST";
    case HttpExchange::Method::Delete:
      return "DELETE";
  }
  return "?";
}

// The address as the log may show it: no user information, secret parameters' values replaced.
QString addressForLog(const QByteArray &url) {
  QUrl shown = QUrl::fromEncoded(url);
  shown.setUserInfo({});
  QUrlQuery query(shown);
  QList<std::pair<QString, QString>> items = query.queryItems(QUrl::FullyEncoded);
  for (auto &[name, value] : items) {
    if (RESTLogText::isSecretName(QUrl::fromPercentEncoding(name.toUtf8()))) {
      value = QString::fromLatin1(RESTLogText::kRedacted);
    }
  }
  query.setQueryItems(items);
  shown.setQuery(query);
  return shown.toString(QUrl::FullyEncoded);
}

// The proxy an address goes through, as the user knows it: the explicit setting, else the
// environment's in libcurl's own order (the scheme's variable, http_proxy only in lower case, then
// all_proxy). Empty when none.
QString proxyHostFor(const QByteArray &url, const std::optional<QString> &setting) {
  static const char *const kSecure[] = {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
  static const char *const kPlain[] = {"http_proxy", "all_proxy", "ALL_PROXY"};
  QString proxy;
  if (setting) {
    proxy = *setting;
  } else if (url.startsWith("https:")) {
    for (const char *name : kSecure) {
      if (!(proxy = qEnvironmentVariable(name)).isEmpty()) break;
    }
  } else {
    for (const char *name : kPlain) {
      if (!(proxy = qEnvironmentVariable(name)).isEmpty()) break;
    }
  }
  if (proxy.isEmpty()) return {};
  const QUrl parsed = QUrl::fromUserInput(proxy);
  return parsed.host().isEmpty() ? proxy : parsed.host();
}

}  // namespace

void installProxyLogins(std::shared_ptr<HVNRESTProxyCredentialDelegate> logins) {
  const std::scoped_lock lock(gProxyLoginsMutex);
  gProxyLogins = std::move(logins);
}

std::shared_ptr<HVNRESTProxyCredentialDelegate> installedProxyLogins() {
  const std::scoped_lock lock(gProxyLoginsMutex);
  return gProxyLogins;
}

namespace HttpExchange {

const char *outcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Completed:
      return "completed";
    case Outcome::Failed:
      return "failed";
    case Outcome::SSLFailed:
      return "ssl-failed";
    case Outcome::TimedOut:
      return "timed-out";
    case Outcome::Cancelled:
      return "cancelled";
    case Outcome::TooLarge:
      return "too-large";
  }
  return "unknown";
}

Clock::time_point deadlineFor(qint64 bodyBytes) {
  return Clock::now() +
         std::chrono::seconds(kDefaultTimeLimitSeconds + bodyBytes / kSlowestBodyBytesPerSecond);
}

Result perform(const Request &request) {
  Clock::time_point deadline;
  if (request.deadline) {
    deadline = *request.deadline;
  } else {
    qint64 bodyBytes = 0;
    if (request.method == Method::Post) {
      bodyBytes = request.plainBody ? request.plainBody->bytes.size()
                                    : (request.body ? request.body->size() : 0);
    }
    deadline = deadlineFor(bodyBytes);
  }
  const QString proxyHost = proxyHostFor(request.url, request.httpProxy);
  std::shared_ptr<HVNRESTProxyCredentialDelegate> installed;  // kept while it is asked
  HVNRESTProxyCredentialDelegate *delegate = request.proxyLogins;
  if (delegate == nullptr && !proxyHost.isEmpty()) {
    installed = installedProxyLogins();
    delegate = installed.get();
  }
  const auto schemesOf = [&proxyHost] {
    const std::scoped_lock lock(gProxyLoginsMutex);
    return gProxySchemes.value(proxyHost);
  };
  // A login the user already gave this proxy goes with the first request, not after a refusal.
  std::optional<RESTProxyCredentials> proxyLogin;
  if (delegate != nullptr && !proxyHost.isEmpty()) proxyLogin = delegate->knownCredentialsForProxy(proxyHost);
  Attempt end = transfer(request, deadline, proxyLogin, schemesOf());
  for (int asked = 0; end.result.outcome == Outcome::Completed && end.result.httpStatus == 407;
       ++asked) {
    HVLogWithPrefix(LogCategory::RESTCall | LogCategory::Error,
                    "%s %s: the HTTP proxy %s asks for a login", methodName(request.method),
                    qPrintable(addressForLog(request.url)), qPrintable(proxyHost));
    if (end.proxySchemes != 0) {
      const std::scoped_lock lock(gProxyLoginsMutex);
      gProxySchemes.insert(proxyHost, end.proxySchemes);
    }
    if (delegate == nullptr) {
      installed = installedProxyLogins();
      delegate = installed.get();
    }
    if (delegate == nullptr || asked >= kMaxProxyLogins) break;
    // Work the user did not start asks no one, nor clears the login the user gave.
    if (UnaskedProxyLogins *unasked = UnaskedProxyLogins::current()) {
      unasked->wanted(proxyHost);
      break;
    }
    if (proxyLogin) delegate->clearCredentialsForProxy(proxyHost);
    proxyLogin = delegate->getCredentialsForProxy(proxyHost, end.proxyNeedsDomain);
    if (!proxyLogin) break;
    // The proxy forwarded nothing, so the request goes again as it is.
    end = transfer(request, deadline, proxyLogin, schemesOf());
  }
  const Result &result = end.result;
  if (result.outcome != Outcome::Completed) {
    HVLogWithPrefix(
        LogCategory::RESTCall | LogCategory::Error, "%s %s %s%s: %s", methodName(request.method),
        qPrintable(addressForLog(request.url)), outcomeName(result.outcome),
        result.bodyFullySent ? " after the whole body" : "", qPrintable(result.failure));
  }
  return result;
}

}  // namespace HttpExchange
}  // namespace vesk
