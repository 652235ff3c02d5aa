/*
 * Client for the hosting service's signed REST calls. Each method builds its parameters with
 * HostoraParameters in the service's order, sends them through call() and reads tags from the
 * reply. call() turns a missing response or a reply carrying a REST error into an unexpected
 * RESTError, so callers only check the result. statusCall compares one tag with an expected text,
 * and requiredText turns a missing tag into a server runtime error. mAuthCode is set by
 * authenticateUser, cleared when a sign-in fails or the URL changes, and sent by most group and
 * set calls.
 */
#include "hosting/HostoraProxy.h"

#include <QDateTime>

#include "hosting/HostoraParameters.h"
#include "hosting/HostoraProxyKeys.h"
#include "net/HVNRESTString.h"

namespace vesk {

namespace {

using HostoraProxyKeys::kAuthCode;
using HostoraProxyKeys::kMediaGroupId;
// Keys used only here; the shared ones come from HostoraProxyKeys.
const QString kMediaSetId = QStringLiteral("mediaSetId");
const QString kMediaSetGuid = QStringLiteral("mediaSetGuid");
using HostoraProxyKeys::kMediaId;
const QString kUserName = QStringLiteral("userName");
const QString kStatus = QStringLiteral("status");
const QString kUpdate = QStringLiteral("update");
const QString kSuccess = QStringLiteral("success");

// decimal writes numbers in base ten, and flag writes the service's literal "true" or "false".
QString decimal(qint64 value) { return QString::number(value); }
QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

// The apiKey is sent as a common parameter on every call, and each call is signed under the name
// callSignature; a timeout or attempt count left unset in the options takes the class default.
HostoraProxy::HostoraProxy(const QString &apiKey, const QString &secretKey,
                           const HostoraProxyOptions &options)
    : mOptions(options) {
  setApiKey(apiKey);
  setSecretKey(secretKey);
  setCommonParameters({{QStringLiteral("apiKey"), apiKey}});
  setSignatureName(QStringLiteral("callSignature"));
  setTimeOut(options.restTimeOutSeconds.value_or(kDefaultTimeOutSeconds));
  setMaxNumberOfAttempts(options.restNumberOfAttempts.value_or(kDefaultNumberOfAttempts));
  if (options.maxChunkSize) {
    // The service's clients have always read a bound above 4,000,000 as 400,000.
    mMaxChunkSize = *options.maxChunkSize > kDefaultMaxChunkSize ? 400000 : *options.maxChunkSize;
  }
  if (options.chunkSize) mChunkSize = *options.chunkSize;
  // Runs after both options are read, so the chunk size never exceeds the bound: chunkSize 600000
  // with a bound of 400000 becomes 400000.
  mChunkSize = std::min(mChunkSize, mMaxChunkSize);
}

// The URL is set after construction, so the new proxy starts with no auth code.
std::unique_ptr<HostoraProxy> HostoraProxy::serverWithURL(const QString &url,
                                                          const QString &apiKey,
                                                          const QString &secretKey,
                                                          const HostoraProxyOptions &options) {
  auto proxy = std::make_unique<HostoraProxy>(apiKey, secretKey, options);
  proxy->setURL(url);
  return proxy;
}

void HostoraProxy::setURL(const QString &url) {
  // An auth code belongs to the server that issued it; setting the same URL again keeps it.
  if (url != this->url()) mAuthCode.clear();
  HVNRESTSignedServer::setURL(url);
}

// A null response becomes requestFailed, and a response carrying a REST error becomes that error;
// only a clean response is returned.
HostoraProxy::Reply HostoraProxy::call(const QString &method, const RESTParameters &parameters,
                                       const RESTCallOptions &options, Verb verb) {
  std::unique_ptr<HVNRESTResponse> response;
  switch (verb) {
    case Verb::Get:
      response = performGetCall(method, parameters, options);
      break;
    case Verb::Post:
      response = performPostCall(method, parameters, options);
      break;
    case Verb::StreamGet:
      response = performStreamGetCall(method, parameters, options);
      break;
  }
  if (!response) return std::unexpected(RESTError::requestFailed());
  if (const std::optional<RESTError> error = response->restError()) {
    return std::unexpected(*error);
  }
  return response;
}

// Only a missing tag (a null string) fails, with the reply's transfer end; an empty text is
// returned as success.
HostoraResult<QString> HostoraProxy::requiredText(const HVNRESTResponse &response,
                                                  const QString &tag) {
  const QString text = response.stringForTag(tag);
  if (text.isNull()) return std::unexpected(RESTError::serverRuntimeError(response.transferEnd()));
  return text;
}

// True only when the tag's text equals expected exactly; an absent tag or a different text gives
// false, and only a failed call gives an error.
HostoraResult<bool> HostoraProxy::statusCall(const QString &method,
                                             const RESTParameters &parameters,
                                             const RESTCallOptions &options, const QString &tag,
                                             const QString &expected) {
  const Reply reply = call(method, parameters, options);
  if (!reply) return std::unexpected(reply.error());
  return (*reply)->stringForTag(tag) == expected;
}

// --- Sign-in, users and accounts -----------------------------------------------------------------

HostoraResult<QString> HostoraProxy::authenticateUser(const QString &userName,
                                                      const QString &password) {
  // The service stores SHA-1(password); it checks SHA-1 of that followed by our secret.
  const QString hashed =
      password.isNull() ? QString()
                        : HVNRESTString::SHA1HashedString(
                              HVNRESTString::SHA1HashedString(password) + secretKey());
  // A null password gives a null hash, which ends the parameter list, so hashedPassword is not
  // sent.
  const Reply reply = call(QStringLiteral("Hostora.Auth.GetCode"),
                           HostoraParameters()
                               .add(QStringLiteral("username"), userName)
                               .add(QStringLiteral("hashedPassword"), hashed));
  if (!reply) {
    mAuthCode.clear();
    return std::unexpected(reply.error());
  }
  // A reply without an auth code fails and leaves mAuthCode null, as does a failed call, so no
  // stale code survives a failed sign-in.
  HostoraResult<QString> code = requiredText(**reply, kAuthCode);
  mAuthCode = code.value_or(QString());
  return code;
}

HostoraResult<std::optional<QString>> HostoraProxy::authenticateUserWithEmail(
    const QString &email, const QString &password) {
  // Two calls: the email is turned into a user name, then that user signs in. A user without a
  // name gives success with no code, which is not the same as a failure.
  const HostoraResult<QVariantMap> info = getUserInfoFromEmail(email);
  if (!info) return std::unexpected(info.error());
  const QString userName = info->value(kUserName).toString();
  if (userName.isEmpty()) return std::optional<QString>();
  const HostoraResult<QString> code = authenticateUser(userName, password);
  if (!code) return std::unexpected(code.error());
  return std::optional<QString>(*code);
}

HostoraResult<QVariantMap> HostoraProxy::getUserInfoFromEmail(const QString &email,
                                                              const RESTCallOptions &options) {
  const Reply reply = call(QStringLiteral("Hostora.User.GetInfo"),
                           HostoraParameters().add(QStringLiteral("emailAddress"), email), options);
  if (!reply) return std::unexpected(reply.error());
  return (*reply)->dictionaryForTag(QStringLiteral("userInfo"));
}

HostoraResult<QVariantMap> HostoraProxy::getUserInfoFromName(const QString &userName,
                                                             const RESTCallOptions &options) {
  const Reply reply = call(QStringLiteral("Hostora.User.GetInfo"),
                           HostoraParameters().add(kUserName, userName), options);
  if (!reply) return std::unexpected(reply.error());
  return (*reply)->dictionaryForTag(QStringLiteral("userInfo"));
}

// Valid only when the status tag reads "valid".
HostoraResult<bool> HostoraProxy::checkCode(const QString &code, const RESTCallOptions &options) {
  return statusCall(QStringLiteral("Hostora.Auth.CheckCode"),
                    HostoraParameters().add(kAuthCode, code), options, kStatus,
                    QStringLiteral("valid"));
}

HostoraResult<QString> HostoraProxy::userNameFromAuthCode(const QString &code,
                                                          const RESTCallOptions &options) {
  // Same service method as checkCode, but reads the user name from the reply instead of the
  // status.
  const Reply reply = call(QStringLiteral("Hostora.Auth.CheckCode"),
                           HostoraParameters().add(kAuthCode, code), options);
  if (!reply) return std::unexpected(reply.error());
  return requiredText(**reply, kUserName);
}

HostoraResult<QVariantMap> HostoraProxy::getSigninTokenForUser(const QString &userId,
                                                               const RESTCallOptions &options) {
  // A UTC timestamp with milliseconds serves as the nonce; the same value is sent and later hashed
  // into the response token.
  const QString nonce =
      QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  // mAuthCode comes first: while it is null, which it is until a sign-in succeeds, the list ends
  // at once and neither userId nor nonce is sent.
  const Reply reply = call(QStringLiteral("Hostora.Admin.User.GetSigninToken"),
                           HostoraParameters()
                               .add(kAuthCode, mAuthCode)
                               .add(QStringLiteral("userId"), userId)
                               .add(QStringLiteral("nonce"), nonce),
                           options);
  if (!reply) return std::unexpected(reply.error());
  QVariantMap token;
  const QString signinToken = (*reply)->stringForTag(QStringLiteral("signinToken"));
  // A reply without a signin token gives an empty map, not an error.
  if (signinToken.isNull()) return token;
  token.insert(QStringLiteral("signinToken"), signinToken);
  // The response token is SHA-1 of the nonce, the signin token, the secret and the auth code
  // joined in that order.
  token.insert(QStringLiteral("responseToken"),
               HVNRESTString::SHA1HashedString(nonce + signinToken + secretKey() + mAuthCode));
  const QString url = (*reply)->stringForTag(QStringLiteral("url"));
  if (!url.isNull()) token.insert(QStringLiteral("url"), url);
  return token;
}

HostoraResult<QString> HostoraProxy::createAccount(const QString &userName, const QString &email,
                                                   const QString &password,
                                                   const QString &country,
                                                   const QString &accessLevel,
                                                   const QString &accountLevel,
                                                   const RESTCallOptions &options) {
  // A null password makes both hashes null, and the first of them ends the list, so passwordHash,
  // md5passwordHash, accessLevel and accountLevel are all left out.
  const bool hasPassword = !password.isNull();
  const Reply reply = call(
      QStringLiteral("Hostora.Admin.User.Create"),
      HostoraParameters()
          .add(kUserName, userName)
          .add(QStringLiteral("email"), email)
          .add(QStringLiteral("country"), country)
          .add(QStringLiteral("passwordHash"),
               hasPassword ? HVNRESTString::SHA1HashedString(password) : QString())
          .add(QStringLiteral("md5passwordHash"),
               hasPassword ? HVNRESTString::md5HashedString(
                                 QStringLiteral("%1:Hostora:%2").arg(userName, password))
                           : QString())
          .add(QStringLiteral("accessLevel"), accessLevel)
          .add(QStringLiteral("accountLevel"), accountLevel),
      options);
  if (!reply) return std::unexpected(reply.error());
  return requiredText(**reply, QStringLiteral("createdUser"));
}

HostoraResult<QString> HostoraProxy::createActivateCodeForUserName(
    const QString &userName, const RESTCallOptions &options) {
  const Reply reply = call(QStringLiteral("Hostora.Admin.User.CreateActivateCode"),
                           HostoraParameters().add(kUserName, userName), options);
  if (!reply) return std::unexpected(reply.error());
  return requiredText(**reply, QStringLiteral("activateCode"));
}

// True only when activateResponse reads "activated".
HostoraResult<bool> HostoraProxy::activateUserName(const QString &userName,
                                                   const QString &activateCode,
                                                   const RESTCallOptions &options) {
  return statusCall(QStringLiteral("Hostora.Admin.User.ActivateUser"),
                    HostoraParameters()
                        .add(kUserName, userName)
                        .add(QStringLiteral("activateCode"), activateCode),
                    options, QStringLiteral("activateResponse"), QStringLiteral("activated"));
}

HostoraResult<QString> HostoraProxy::sendActivateEmailForUser(const QString &userName,
                                                              const RESTCallOptions &options) {
  const Reply reply = call(QStringLiteral("Hostora.Admin.Notify.SendActivateEmail"),
                           HostoraParameters().add(kUserName, userName), options);
  if (!reply) return std::unexpected(reply.error());
  // The SMTP text is returned as it came, null when the tag is missing, with no check.
  return (*reply)->stringForTag(QStringLiteral("smtpResponse"));
}

HostoraResult<QVariantList> HostoraProxy::getCountryList(const RESTCallOptions &options) {
  const Reply reply = call(QStringLiteral("Hostora.Admin.Account.GetCountryList"),
                           HostoraParameters().add(kAuthCode, mAuthCode), options);
  if (!reply) return std::unexpected(reply.error());
  // A missing list gives an empty list rather than an error.
  return (*reply)->listForTag(QStringLiteral("countryList")).value_or(QVariantList());
}

HostoraResult<bool> HostoraProxy::isAlive() {
  // Uses its own fixed call options instead of a caller's. False means the service answered but
  // not with "alive", which is what HostoraOMaticError::serviceNotAlive describes.
  const Reply reply = call(QStringLiteral("Hostora.Info.Alive"), {}, RESTCallOptions{2, 1, std::nullopt});
  if (!reply) return std::unexpected(reply.error());
  return (*reply)->stringForTag(QStringLiteral("aliveResponse")) == QLatin1String("alive");
}

// A failed call and a missing tag both give nothing, and the call's error is dropped.
std::optional<QString> HostoraProxy::getInfoVersion(const RESTCallOptions &options) {
  const Reply reply = call(QStringLiteral("Hostora.Info.Version"), {}, options);
  if (!reply) return std::nullopt;
  const QString version = (*reply)->stringForTag(QStringLiteral("version"));
  if (version.isNull()) return std::nullopt;
  return version;
}

// --- Media groups --------------------------------------------------------------------------------

HostoraResult<QString> HostoraProxy::createMediaGroupWithTitle(const QString &title,
                                                               const QString &description,
                                                               const RESTCallOptions &options) {
  const Reply reply = call(QStringLiteral("Hostora.MediaGroup.Create"),
                           HostoraParameters()
                               .add(kAuthCode, mAuthCode)
                               .add(QStringLiteral("title"), title)
                               .add(QStringLiteral("description"), description),
                           options);
  if (!reply) return std::unexpected(reply.error());
  return requiredText(**reply, kMediaGroupId);
}

HostoraResult<std::optional<QString>> HostoraProxy::findMediaGroupByUser(
    const QString &userName, const QString &title, const RESTCallOptions &options) {
  // No auth code is sent here. An absent or empty id gives success with no value, so callers can
  // tell "not found" from a failed call.
  const Reply reply = call(QStringLiteral("Hostora.MediaGroup.FindByUserAndTitle"),
                           HostoraParameters().add(kUserName, userName).add(
                               QStringLiteral("title"), title),
                           options);
  if (!reply) return std::unexpected(reply.error());
  const QString id = (*reply)->stringForTag(kMediaGroupId);
  if (id.isEmpty()) return std::optional<QString>();
  return std::optional<QString>(id);
}

HostoraResult<QVariantList> HostoraProxy::getMediaGroupInfoListAscendingByTitleForUser(
    const QString &userId, const RESTCallOptions &options) {
  const Reply reply = call(QStringLiteral("Hostora.MediaGroup.GetList"),
                           HostoraParameters()
                               .add(kAuthCode, mAuthCode)
                               .add(QStringLiteral("userId"), userId)
                               .add(QStringLiteral("includeBasicInfo"), QStringLiteral("true"))
                               .add(QStringLiteral("filter"), QStringLiteral("all"))
                               .add(QStringLiteral("sortOrder"), QStringLiteral("TitleAsc")),
                           options);
  if (!reply) return std::unexpected(reply.error());
  return (*reply)->listForTag(QStringLiteral("mediaGroupInfoList")).value_or(QVariantList());
}

HostoraResult<int> HostoraProxy::getTemplateType(const QString &mediaGroupId,
                                                 const QString &password,
                                                 const RESTCallOptions &options) {
  // Only the template id is read, after trimming; a missing or non-numeric value gives 0 rather
  // than an error.
  const Reply reply = call(QStringLiteral("Hostora.MediaGroup.GetInfo"),
                           HostoraParameters()
                               .add(kAuthCode, mAuthCode)
                               .add(kMediaGroupId, mediaGroupId)
                               .add(QStringLiteral("password"), password)
                               .add(QStringLiteral("numberToGet"), QStringLiteral("1"))
                               .add(QStringLiteral("startValue"), QStringLiteral("0"))
                               .add(QStringLiteral("includeLists"), QStringLiteral("false")),
                           options);
  if (!reply) return std::unexpected(reply.error());
  return (*reply)->stringForTag(QStringLiteral("templateId")).trimmed().toInt();
}

HostoraResult<void> HostoraProxy::setTemplate(int templateId, const QString &mediaGroupGuid,
                                              const RESTCallOptions &options) {
  // The template id goes out as a decimal string.
  const Reply reply = call(QStringLiteral("Hostora.MediaGroup.SetTemplate"),
                           HostoraParameters()
                               .add(kAuthCode, mAuthCode)
                               .add(QStringLiteral("templateId"), decimal(templateId))
                               .add(QStringLiteral("mediaGroupGuid"), mediaGroupGuid),
                           options);
  if (!reply) return std::unexpected(reply.error());
  return {};
}

HostoraResult<void> HostoraProxy::setAccessTo(const QString &accessLevel,
                                              const QString &mediaGroupId,
                                              const RESTCallOptions &options) {
  const Reply reply = call(QStringLiteral("Hostora.MediaGroup.SetAccess"),
                           HostoraParameters()
                               .add(kAuthCode, mAuthCode)
                               .add(QStringLiteral("accessLevel"), accessLevel)
                               .add(kMediaGroupId, mediaGroupId),
                           options);
  if (!reply) return std::unexpected(reply.error());
  return {};
}

HostoraResult<bool> HostoraProxy::addMediaSet(const QString &mediaSetId,
                                              const QString &mediaGroupId,
                                              const RESTCallOptions &options) {
  // True only for the exact status text the service sends on success.
  return statusCall(QStringLiteral("Hostora.MediaGroup.AddMediaSet"),
                    HostoraParameters()
                        .add(kAuthCode, mAuthCode)
                        .add(kMediaSetId, mediaSetId)
                        .add(kMediaGroupId, mediaGroupId),
                    options, kStatus, QStringLiteral("media set successfully added"));
}

std::optional<QString> HostoraProxy::setCustomizationFromTemplate(const QString &templateName,
                                                                  const QString &mediaGroupId,
                                                                  const RESTCallOptions &options) {
  // A failed call and a reply without a link both give nothing; the error is not kept.
  const Reply reply =
      call(QStringLiteral("Hostora.Customization.MediaGroup.SetCustomizationGuidFromTemplate"),
           HostoraParameters()
               .add(kAuthCode, mAuthCode)
               .add(kMediaGroupId, mediaGroupId)
               .add(QStringLiteral("templateName"), templateName),
           options);
  if (!reply) return std::nullopt;
  const QString link = (*reply)->stringForTag(QStringLiteral("linkUrl"));
  if (link.isNull()) return std::nullopt;
  return link;
}

// --- Media sets and media ------------------------------------------------------------------------

HostoraResult<QString> HostoraProxy::createMediaSetWithTitle(const QString &title,
                                                             const QString &,
                                                             const RESTCallOptions &options) {
  // The description argument is accepted but not sent.
  const Reply reply = call(
      QStringLiteral("Hostora.MediaSet.Create"),
      HostoraParameters().add(kAuthCode, mAuthCode).add(QStringLiteral("title"), title), options);
  if (!reply) return std::unexpected(reply.error());
  return requiredText(**reply, kMediaSetId);
}

HostoraResult<void> HostoraProxy::deleteMediaSet(const QString &mediaSetId,
                                                 const RESTCallOptions &options) {
  // Unlike most calls, the set id goes before the auth code, in the service's order.
  const Reply reply =
      call(QStringLiteral("Hostora.MediaSet.Delete"),
           HostoraParameters().add(kMediaSetId, mediaSetId).add(kAuthCode, mAuthCode), options);
  if (!reply) return std::unexpected(reply.error());
  return {};
}

HostoraResult<void> HostoraProxy::deleteMediaSetEvenWhenStopping(const QString &mediaSetId,
                                                                 const RESTCallOptions &options) {
  // An empty stop_token can never be asked to stop, so the delete runs even after the thread's
  // stop was requested; the thread's own token is put back afterwards, whatever the result.
  const std::stop_token stop = stopToken();
  setStopToken({});
  const HostoraResult<void> deleted = deleteMediaSet(mediaSetId, options);
  setStopToken(stop);
  return deleted;
}

HostoraResult<std::optional<QString>> HostoraProxy::getURLStringForMediaSet(
    const QString &mediaSetId, const QString &mediaGroupId) {
  // Sent with default call options.
  const Reply reply = call(QStringLiteral("Hostora.MediaSet.GetUrl"),
                           HostoraParameters()
                               .add(kAuthCode, mAuthCode)
                               .add(kMediaGroupId, mediaGroupId)
                               .add(kMediaSetId, mediaSetId));
  if (!reply) return std::unexpected(reply.error());
  const QString url = (*reply)->stringForTag(QStringLiteral("url"));
  if (url.isEmpty()) return std::optional<QString>();
  return std::optional<QString>(url);
}

HostoraResult<std::optional<QString>> HostoraProxy::getEmbedCodeStringForMediaSet(
    const QString &mediaSetId, const QString &mediaGroupId, const RESTCallOptions &options) {
  // Two calls: the set's default media id, then its embed code. A failed info call, a missing
  // media id and an empty one all give success with no value.
  const std::optional<QString> media = getDefaultMediaInMediaSet(mediaSetId, mediaGroupId, options);
  if (!media || media->isEmpty()) return std::optional<QString>();
  return getEmbedCodeStringForMedia(*media, mediaGroupId);
}

std::optional<QString> HostoraProxy::getDefaultMediaInMediaSet(const QString &mediaSetId,
                                                               const QString &mediaGroupId,
                                                               const RESTCallOptions &options) {
  const HostoraResult<QVariantMap> info = getInfoForMediaSet(mediaSetId, mediaGroupId, options);
  if (!info) return std::nullopt;
  const QVariant media = info->value(QStringLiteral("defaultMedia"));
  // Only a string value counts as the default media; any other type gives nothing.
  if (media.typeId() != QMetaType::QString) return std::nullopt;
  return media.toString();
}

HostoraResult<std::optional<QString>> HostoraProxy::getEmbedCodeStringForMedia(
    const QString &mediaId, const QString &mediaGroupId) {
  // An empty or absent embed code gives success with no value.
  const Reply reply = call(QStringLiteral("Hostora.Media.GetEmbedCode"),
                           HostoraParameters()
                               .add(kAuthCode, mAuthCode)
                               .add(kMediaGroupId, mediaGroupId)
                               .add(kMediaId, mediaId));
  if (!reply) return std::unexpected(reply.error());
  const QString code = (*reply)->stringForTag(QStringLiteral("embedCode"));
  if (code.isEmpty()) return std::optional<QString>();
  return std::optional<QString>(code);
}

HostoraResult<bool> HostoraProxy::setDefaultMediaOfMediaSet(const QString &mediaSetId,
                                                            const QString &mediaId,
                                                            const QSizeF &dimensions,
                                                            const RESTCallOptions &options) {
  // An invalid size is sent as 0 by 0; valid sizes are cut toward zero, so 640.7 by 480.2 goes out
  // as 640 and 480.
  const QSizeF size = dimensions.isValid() ? dimensions : QSizeF(0, 0);
  // True only when the update tag reads "success".
  return statusCall(QStringLiteral("Hostora.MediaSet.SetDefaultMedia"),
                    HostoraParameters()
                        .add(kAuthCode, mAuthCode)
                        .add(kMediaSetId, mediaSetId)
                        .add(kMediaId, mediaId)
                        .add(QStringLiteral("width"), decimal(qint64(size.width())))
                        .add(QStringLiteral("height"), decimal(qint64(size.height())))
                        .add(QStringLiteral("duration"), QStringLiteral("0")),
                    options, kUpdate, kSuccess);
}

HostoraResult<void> HostoraProxy::setRdtData(const QByteArray &data, const QString &mediaSetId,
                                             const QString &location,
                                             const RESTCallOptions &options) {
  // Posted, as it carries file data; a null data array ends the list, so fileData is not sent.
  const Reply reply = call(QStringLiteral("Hostora.MediaSet.SetRdtData"),
                           HostoraParameters()
                               .add(kAuthCode, mAuthCode)
                               .add(kMediaSetId, mediaSetId)
                               .add(QStringLiteral("location"), location)
                               .addData(QStringLiteral("fileData"), data),
                           options, Verb::Post);
  if (!reply) return std::unexpected(reply.error());
  return {};
}

HostoraResult<bool> HostoraProxy::setIsCommentEnabled(bool enabled, const QString &mediaSetGuid,
                                                      const RESTCallOptions &options) {
  // Here the set's guid comes first and the auth code last.
  return statusCall(QStringLiteral("Hostora.MediaSet.SetIsCommentEnabled"),
                    HostoraParameters()
                        .add(kMediaSetGuid, mediaSetGuid)
                        .add(QStringLiteral("isCommentEnabled"), flag(enabled))
                        .add(kAuthCode, mAuthCode),
                    options, kStatus,
                    QStringLiteral("media set's isCommentEnabled flag successfully updated"));
}

HostoraResult<bool> HostoraProxy::setIsCommentVisible(bool visible, const QString &mediaSetGuid,
                                                      const RESTCallOptions &options) {
  return statusCall(QStringLiteral("Hostora.MediaSet.SetIsCommentVisible"),
                    HostoraParameters()
                        .add(kMediaSetGuid, mediaSetGuid)
                        .add(QStringLiteral("isCommentVisible"), flag(visible))
                        .add(kAuthCode, mAuthCode),
                    options, kStatus,
                    QStringLiteral("media set's isCommentVisible flag successfully updated"));
}

HostoraResult<bool> HostoraProxy::setIsCommentEmailNotificationEnabled(
    bool enabled, const QString &mediaSetGuid, const RESTCallOptions &options) {
  // The service answers this one with the comments-enabled text.
  return statusCall(QStringLiteral("Hostora.MediaSet.SetIsCommentEmailNotificationEnabled"),
                    HostoraParameters()
                        .add(kMediaSetGuid, mediaSetGuid)
                        .add(QStringLiteral("isCommentEmailNotificationEnabled"), flag(enabled))
                        .add(kAuthCode, mAuthCode),
                    options, kStatus,
                    QStringLiteral("media set's isCommentEnabled flag successfully updated"));
}

HostoraResult<QVariantMap> HostoraProxy::getInfoForMediaSet(const QString &mediaSetId,
                                                            const QString &mediaGroupId,
                                                            const RESTCallOptions &options) {
  // Neither the auth code nor any call options beyond the caller's are added; the reply's
  // mediaSetInfo tag is returned as a map.
  const Reply reply =
      call(QStringLiteral("Hostora.MediaSet.GetInfo"),
           HostoraParameters().add(kMediaSetId, mediaSetId).add(kMediaGroupId, mediaGroupId),
           options);
  if (!reply) return std::unexpected(reply.error());
  return (*reply)->dictionaryForTag(QStringLiteral("mediaSetInfo"));
}

}  // namespace vesk
