/*
 * Carries out the facade's blocking service operations. Each one builds a fresh proxy from the
 * facade's settings, tied to the calling thread's stop token, calls the service on the calling
 * thread and turns proxy errors into HostoraOMaticError values. A process-wide public host name,
 * guarded by a mutex, feeds the reachability checker, the default settings and link clean-up. The
 * endpoint setting decides the service and content hosts. A thread-local stop token, swapped in
 * and out by ThreadStopScope, lets a worker's cancel reach every proxy made on that thread.
 */
#include "hosting/HostoraOMatic.h"

#include <QRegularExpression>
#include <utility>

#include <QUrl>
#include <mutex>

#include "hosting/HostoraErrorCode.h"
#include "hosting/HostoraOMaticCallbackGate.h"
#include "hosting/MasterHostoraInfo.h"
#include "platform/UserDefaults.h"
#include "sharing/ReachabilityChecker.h"

namespace vesk {

namespace {

// Guards gServiceHost, which any thread may read or set through the static accessors.
std::mutex gHostMutex;
QString gServiceHost = QStringLiteral("hostora.com");  // guarded by gHostMutex

constexpr const char *kFolderDescription = "Place for sharing Vesk Files";

// The 60-second time-out given to most calls below; some calls pass no options and countryList
// passes its own 10 seconds.
RESTCallOptions serviceOptions() {
  return RESTCallOptions::withTimeOut(HostoraOMatic::kServiceTimeOutSeconds);
}

// Why the service cannot be asked now; nothing when it answers that it is alive.
std::optional<HostoraOMaticError> aliveError(HostoraProxy &proxy) {
  const HostoraResult<bool> alive = proxy.isAlive();
  if (!alive) return HostoraOMaticError::errorFor(alive.error());
  // A call that fails gives the error for its RESTError; only a reply of false gives
  // serviceNotAlive.
  if (!*alive) return HostoraOMaticError::serviceNotAlive();
  return std::nullopt;
}

}  // namespace

// The public host name as it stands at construction goes into the settings, so setting it later
// does not change this facade's settings.
HostoraOMatic::HostoraOMatic()
    : HostoraOMatic(HostoraServiceSettings::fromUserDefaults(UserDefaults::standard(),
                                                             hostoraProxyUrl()),
                    MasterHostoraInfo::sharedMasterInfo()) {}

HostoraOMatic::HostoraOMatic(HostoraServiceSettings settings, MasterHostoraInfo &master)
    : mSettings(std::move(settings)),
      mMaster(master),
      mGate(std::make_shared<HostoraOMaticCallbackGate>()) {}

// Stops and waits for every upload thread before the members go, so no upload still reads the
// settings, the master info or the gate.
HostoraOMatic::~HostoraOMatic() { cancelUploads(); }

void HostoraOMatic::setHostoraProxyUrl(const QString &host) {
  {
    std::lock_guard lock(gHostMutex);
    gServiceHost = host;
  }
  // The lock is already released here, and only the host part is passed on:
  // fromUserInput("hostora.com") adds a scheme, so host() gives "hostora.com".
  ReachabilityChecker::setDefaultHostName(QUrl::fromUserInput(host).host());
}

QString HostoraOMatic::hostoraProxyUrl() {
  std::lock_guard lock(gHostMutex);
  return gServiceHost;
}

QUrl HostoraOMatic::endpointUrl() const {
  // The setting may leave out the scheme ("127.0.0.1:8080/api/"): plain HTTP then.
  QString endpoint = mSettings.endpoint;
  if (!endpoint.contains(QStringLiteral("://"))) endpoint.prepend(QStringLiteral("http://"));
  return QUrl(endpoint);
}

QString HostoraOMatic::serviceHost() const {
  const QUrl url = endpointUrl();
  // An endpoint with no host, such as an empty setting, falls back to the public host name.
  if (url.host().isEmpty()) return hostoraProxyUrl();
  // QUrl gives an IPv6 host without brackets; they are put back so a port can follow, e.g. ::1
  // with port 8080 gives "[::1]:8080".
  const QString host =
      url.host().contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(url.host()) : url.host();
  return url.port() < 0 ? host : QStringLiteral("%1:%2").arg(host).arg(url.port());
}

QString HostoraOMatic::contentHost() const {
  // An IPv4 address is digits and dots; an IPv6 one is the only host with colons.
  static const QRegularExpression kAddress(QStringLiteral("^[0-9.]+$|:"));
  const bool isAddress = kAddress.match(endpointUrl().host()).hasMatch();
  return isAddress ? serviceHost() : QStringLiteral("content.") + serviceHost();
}

// Two calls in order: the group is made, then its access set to Hidden. If the second fails, its
// error is returned while the group made by the first stays on the service.
HostoraResult<QString> HostoraOMatic::createFolder(const QString &title, HostoraProxy &proxy) {
  const HostoraResult<QString> group = proxy.createMediaGroupWithTitle(
      title, QString::fromLatin1(kFolderDescription), serviceOptions());
  if (!group) return group;
  const HostoraResult<void> access =
      proxy.setAccessTo(QStringLiteral("Hidden"), *group, serviceOptions());
  if (!access) return std::unexpected(access.error());
  return group;
}

bool HostoraOMatic::setDefaultTemplateForFolder(const QString &mediaGroupId,
                                                const QString &emailAddress,
                                                HostoraProxy &proxy) const {
  // QString == is exact and case-sensitive, so only the master info's address as written gets
  // "Vesk Pro".
  const QString templateName = emailAddress == mMaster.defaultEmailAddress()
                                   ? QStringLiteral("Vesk Pro")
                                   : QStringLiteral("Vesk");
  // Only whether a value came back counts; the link itself is dropped.
  return proxy.setCustomizationFromTemplate(templateName, mediaGroupId, serviceOptions())
      .has_value();
}

void HostoraOMatic::verifyVeskFolderTemplateForUser(const QString &userName,
                                                    HostoraProxy &proxy) {
  constexpr int kOldTemplate = 2;
  constexpr int kCurrentTemplate = 8;
  const auto group = proxy.findMediaGroupByUser(userName, QStringLiteral("Vesk"), serviceOptions());
  // A failed look-up and a user without such a folder (an empty optional) both end here quietly.
  if (!group || !*group) return;
  const HostoraResult<int> type =
      proxy.getTemplateType(**group, QStringLiteral(""), serviceOptions());
  // The service takes the folder's id where the call names its guid.
  if (type && *type == kOldTemplate) proxy.setTemplate(kCurrentTemplate, **group);
}

std::stop_token &HostoraOMatic::threadStopToken() {
  // Default-constructed, so outside any scope the token has no stop state and never reports a
  // stop.
  thread_local std::stop_token token;
  return token;
}

// Keeps the outer token so scopes nest: the destructor puts it back on this thread.
HostoraOMatic::ThreadStopScope::ThreadStopScope(std::stop_token stop)
    : mPrevious(std::exchange(threadStopToken(), std::move(stop))) {}

HostoraOMatic::ThreadStopScope::~ThreadStopScope() { threadStopToken() = std::move(mPrevious); }

std::stop_token HostoraOMatic::ThreadStopScope::current() { return threadStopToken(); }

// The gate waits until no other thread still runs a call to the previous delegate.
void HostoraOMatic::setDelegate(HostoraOMaticDelegate *delegate) { mGate->setDelegate(delegate); }

std::unique_ptr<HostoraProxy> HostoraOMatic::hostoraProxyWithAuthCode(
    const QString &authCode) const {
  auto proxy = HostoraProxy::serverWithURL(mSettings.endpoint, mSettings.apiKey,
                                           mSettings.secretKey);
  proxy->setCACertificatesFile(mSettings.caCertificatesFile);
  // The thread's current token: a stop from its ThreadStopScope or its upload thread reaches this
  // proxy's calls.
  proxy->setStopToken(threadStopToken());
  proxy->setAuthCode(authCode);
  return proxy;
}

std::expected<QVariantList, HostoraOMaticError> HostoraOMatic::countryList() const {
  // Needs no sign-in: the proxy holds an empty auth code.
  const auto proxy = hostoraProxyWithAuthCode({});
  const HostoraResult<QVariantList> list = proxy->getCountryList(RESTCallOptions::withTimeOut(10));
  if (!list) return std::unexpected(HostoraOMaticError::errorFor(list.error()));
  return *list;
}

std::expected<QString, HostoraOMaticError> HostoraOMatic::authCodeFromEmailAddress(
    const QString &email, const QString &password) const {
  const auto proxy = hostoraProxyWithAuthCode({});
  // The alive check comes first, so a service that is down gives the sign-in form of its error and
  // the password is not sent.
  if (const auto alive = aliveError(*proxy))
    return std::unexpected(HostoraOMaticError::signInError(*alive));
  const auto code = proxy->authenticateUserWithEmail(email, password);
  if (!code) {
    return std::unexpected(
        HostoraOMaticError::signInError(HostoraOMaticError::errorFor(code.error())));
  }
  // A reply without a code means e-mail and password were not accepted: reported as code 10.
  if (!*code) return std::unexpected(HostoraOMaticError::errorForErrorCode(HostoraErrorCode::kSignInRefused));
  return **code;
}

std::expected<QString, HostoraOMaticError> HostoraOMatic::emailAddressFromAuthCode(
    const QString &authCode) const {
  const auto proxy = hostoraProxyWithAuthCode(authCode);
  // Two look-ups: the code names the user, and the user's info holds the address; an empty address
  // becomes the error for code 0.
  const HostoraResult<QString> userName = proxy->userNameFromAuthCode(authCode, serviceOptions());
  if (!userName) {
    return std::unexpected(HostoraOMaticError::errorFor(userName.error()));
  }
  const HostoraResult<QVariantMap> info = proxy->getUserInfoFromName(*userName, serviceOptions());
  if (!info) return std::unexpected(HostoraOMaticError::errorFor(info.error()));
  const QString email = info->value(QStringLiteral("emailAddress")).toString();
  if (email.isEmpty()) return std::unexpected(HostoraOMaticError::errorForErrorCode(0));
  return email;
}

bool HostoraOMatic::authCodeIsValid(const QString &authCode) const {
  const auto proxy = hostoraProxyWithAuthCode({});
  // The code under test goes in the call, not in the proxy; any error becomes false through
  // value_or.
  return proxy->checkCode(authCode, serviceOptions()).value_or(false);
}

std::optional<QString> HostoraOMatic::userNameFromEmail(const QString &email) const {
  const auto proxy = hostoraProxyWithAuthCode({});
  // Unlike userIdFromEmail: no alive check and no time-out options, and every failure, a missing
  // name included, gives nothing.
  const HostoraResult<QVariantMap> info = proxy->getUserInfoFromEmail(email);
  if (!info) return std::nullopt;
  const QString userName = info->value(QStringLiteral("userName")).toString();
  if (userName.isEmpty()) return std::nullopt;
  return userName;
}

std::expected<QString, HostoraOMaticError> HostoraOMatic::userIdFromEmail(
    const QString &email) const {
  const auto proxy = hostoraProxyWithAuthCode({});
  if (const auto alive = aliveError(*proxy)) return std::unexpected(*alive);
  const HostoraResult<QVariantMap> info = proxy->getUserInfoFromEmail(email, serviceOptions());
  if (!info) return std::unexpected(HostoraOMaticError::errorFor(info.error()));
  const QString userId = info->value(QStringLiteral("userId")).toString();
  if (userId.isEmpty()) return std::unexpected(HostoraOMaticError::errorForErrorCode(0));
  return userId;
}

std::expected<void, HostoraOMaticError> HostoraOMatic::deleteMediaSet(
    const QString &mediaSetId, const QString &authCode) const {
  const auto proxy = hostoraProxyWithAuthCode(authCode);
  const HostoraResult<void> deleted = proxy->deleteMediaSet(mediaSetId, serviceOptions());
  if (deleted) return {};
  // The service may have deleted the set although its reply does not say so (a server error, a
  // reply that cannot be read): a set it no longer has is deleted.
  if (deleted.error().mayHaveActed()) {
    // Only the not-found code (19) counts as deleted; any other reply, a successful one included,
    // keeps the delete's error.
    const HostoraResult<QVariantMap> info =
        proxy->getInfoForMediaSet(mediaSetId, {}, serviceOptions());
    if (!info && info.error().code == HostoraErrorCode::kMediaSetNotFound) return {};
  }
  // The error reported is the delete's, not the look-up's.
  return std::unexpected(HostoraOMaticError::errorFromHostoraErrorDictionary(deleted.error()));
}

std::optional<QString> HostoraOMatic::urlOfFolderConfigOnHostoraWithAuthCode(
    const QString &authCode, const QString &email) const {
  const auto userId = userIdFromEmail(email);
  const std::optional<QString> userName = userNameFromEmail(email);
  // Both look-ups must succeed; the id look-up's error is dropped here.
  if (!userId || !userName) return std::nullopt;
  const auto proxy = hostoraProxyWithAuthCode(authCode);
  const HostoraResult<QVariantMap> token = proxy->getSigninTokenForUser(*userId, serviceOptions());
  // A token map with fewer than three entries counts as failed; the values read below are url,
  // responseToken and signinToken.
  if (!token || token->size() < 3) return std::nullopt;
  // The target always uses http and the public host name, not the facade's endpoint: the host,
  // then /users/ and the user name.
  const QString target = QStringLiteral("http://%1/users/%2").arg(hostoraProxyUrl(), *userName);
  // Escapes what a URL may not hold; ':' and '/' stay.
  const QString escapedTarget =
      QString::fromLatin1(QUrl::toPercentEncoding(target, QByteArrayLiteral(":/?#[]@!$&'()*+,;=~")));
  // Query parameters: r is the response token, s the sign-in token and t the escaped target; the
  // two tokens go in as the service gave them.
  return token->value(QStringLiteral("url")).toString() +
         QStringLiteral("?r=%1&s=%2&t=%3")
             .arg(token->value(QStringLiteral("responseToken")).toString(),
                  token->value(QStringLiteral("signinToken")).toString(), escapedTarget);
}

QString HostoraOMatic::validateAndCorrectFilename(const QString &title) {
  static const QString kAllowed = QStringLiteral("()-.,$!'_0123456789");
  QString clean = title;
  // Works per UTF-16 unit and keeps the length: "Été 1.mov" gives "Été_1.mov". A letter outside
  // the BMP is a surrogate pair, neither upper nor lower, so it becomes two underscores, and
  // caseless letters (CJK) become "_" too.
  for (QChar &c : clean) {
    if (!(c.isUpper() || c.isLower() || kAllowed.contains(c))) c = QLatin1Char('_');
  }
  return clean;
}

QString HostoraOMatic::removeWWWFromLink(const QString &link) const {
  QString clean = link;
  for (const QString &host : {serviceHost(), hostoraProxyUrl()}) {
    if (!host.isEmpty()) clean.replace(QStringLiteral("www.") + host, host, Qt::CaseSensitive);
  }
  return clean;
}

}  // namespace vesk
