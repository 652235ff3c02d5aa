#include "destinations/facebook/FacebookRESTServer.h"

#include <algorithm>
#include <vector>

#include "destinations/facebook/FacebookRESTResponse.h"
#include "log/HVLog.h"
#include "net/HVNRESTCall.h"
#include "net/HVNRESTString.h"

namespace vesk {

FacebookRESTServer::FacebookRESTServer(FacebookServiceSettings settings)
    : HVNRESTSignedServer(QStringLiteral("https://%1/bestserver.php").arg(settings.apiHost)),
      mSettings(std::move(settings)) {
  setSignatureName(QStringLiteral("sig"));
  setApiKey(mSettings.apiKey);
  setCACertificatesFile(mSettings.caCertificatesFile);
  setTimeOut(30);
}

RESTParameters FacebookRESTServer::generatedParameters(
    const RESTParameters &stringParameters) const {
  if (secretKey().isEmpty() || signatureName().isEmpty()) return {};
  std::vector<const RESTParameters::Entry *> sorted;
  for (const RESTParameters::Entry &entry : stringParameters) {
    if (entry.first != signatureName()) sorted.push_back(&entry);
  }
  std::sort(sorted.begin(), sorted.end(),
            [](const auto *a, const auto *b) { return a->first < b->first; });
  QString text;
  for (const RESTParameters::Entry *entry : sorted) {
    text += entry->first + QLatin1Char('=');
    if (entry->second.typeId() == QMetaType::QString) {
      text += urlEncoding(entry->second);
    } else {
      HVLogWithPrefix(LogCategory::RESTCall, "Error:  received non-string parameter %s",
                      qPrintable(entry->first));
    }
  }
  text += secretKey();
  return {{signatureName(), hashSignature(text)}};
}

QString FacebookRESTServer::hashSignature(const QString &text) const {
  return HVNRESTString::md5HashedString(text);
}

QString FacebookRESTServer::replaceQuotesWithDoubleQuotes(const QString &text) {
  QString replaced = text;
  return replaced.replace(QLatin1Char('\''), QLatin1Char('"'));
}

QString FacebookRESTServer::handleEscapingUnicorns(const QString &text) {
  QString escaped;
  escaped.reserve(text.size());
  for (const QChar unit : text) {
    const ushort code = unit.unicode();
    if (code >= 32 && code <= 126 && code != '"' && code != '\'' && code != '\\') {
      escaped += unit;
    } else {
      escaped += QStringLiteral("\\u") +
                 QString::number(code, 16).rightJustified(4, QLatin1Char('0')).toUpper();
    }
  }
  return escaped;
}

QString FacebookRESTServer::attachmentFor(const QVariantMap &postFields) {
  const auto field = [&](const QString &key) {
    return handleEscapingUnicorns(postFields.value(key).toString());
  };
  // The links are escaped like the texts: a quote in one would otherwise end its string.
  const QString link = field(QStringLiteral("url"));
  const QString attachment = QStringLiteral(
                                 "{'name':'%1','description':'%2','href':'%3','media':[{'type':'"
                                 "image','src':'%4','href':'%5'}]}")
                                 .arg(field(kPublishTitle), field(kPublishDescription), link,
                                      field(QStringLiteral("thumbnailURL")), link);
  return replaceQuotesWithDoubleQuotes(attachment);
}

QString FacebookRESTServer::actionLinks() {
  return replaceQuotesWithDoubleQuotes(
      QStringLiteral("[{'text':'Get Vesk!','href':'%1'}]").arg(kProductSite));
}

std::unique_ptr<HVNRESTResponse> FacebookRESTServer::call(const QString &method,
                                                          const RESTParameters &parameters) {
  auto post = postCall(method);
  post->setResponseFactory(&makeResponse<FacebookRESTResponse>);
  post->setSSL(true);
  return performCall(*post, parameters);
}

std::expected<QString, FacebookRESTServer::PublishFailure> FacebookRESTServer::publishToStream(
    const QVariantMap &postFields, const QString &sessionKey, const QString &secret) {
  setSecretKey(secret);
  const auto response =
      call(QStringLiteral("Stream.publish"),
           {{QStringLiteral("api_key"), mSettings.apiKey},
            {QStringLiteral("session_key"), sessionKey},
            {QStringLiteral("ss"), QStringLiteral("1")},
            {QStringLiteral("v"), QStringLiteral("1.0")},
            {QStringLiteral("message"), postFields.value(kPublishMessage).toString()},
            {QStringLiteral("action_links"), actionLinks()},
            {QStringLiteral("attachment"), attachmentFor(postFields)}});
  auto *reply = dynamic_cast<FacebookRESTResponse *>(response.get());
  if (reply == nullptr) {
    return std::unexpected(
        PublishFailure{ServiceCallFailure::of(response.get()),
                       response ? QString::number(response->errorCode()) : QString()});
  }
  if (reply->results().contains(QStringLiteral("error_response"))) {
    return std::unexpected(PublishFailure{ServiceCallFailure::of(reply),
                                          reply->textAtPath({"error_response", "error_code"})});
  }
  if (reply->error()) {
    return std::unexpected(
        PublishFailure{ServiceCallFailure::of(reply), QString::number(reply->errorCode())});
  }
  const QStringList parts = reply->textAtPath({"Stream_publish_response"}).split(QLatin1Char('_'));
  if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
    return std::unexpected(PublishFailure{ServiceCallFailure::unusableReply(reply), {}});
  return QStringLiteral("http://%1/permalink.php?story_fbid=%2&id=%3")
      .arg(mSettings.webHost, parts[1], parts[0]);
}

std::optional<QVariantMap> FacebookRESTServer::getUserInfoForUserID(const QString &userId) {
  setSecretKey(mSettings.secretKey);
  const auto response =
      call(QStringLiteral("Users.getInfo"),
           {{QStringLiteral("api_key"), mSettings.apiKey},
            {QStringLiteral("v"), QStringLiteral("1.0")},
            {QStringLiteral("fields"), QStringLiteral("[\"name\", \"pic_square\"]")},
            {QStringLiteral("uids"), userId}});
  auto *reply = dynamic_cast<FacebookRESTResponse *>(response.get());
  if (reply == nullptr || reply->error()) return std::nullopt;
  QVariant user =
      reply->valueAtPath({QStringLiteral("Users_getInfo_response"), QStringLiteral("user")});
  if (user.typeId() == QMetaType::QVariantList) user = user.toList().value(0);
  if (user.typeId() != QMetaType::QVariantMap) return std::nullopt;
  return user.toMap();
}

}  // namespace vesk
