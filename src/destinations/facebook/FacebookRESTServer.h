#pragma once

#include <QVariantMap>
#include <expected>

#include "destinations/facebook/FacebookServiceSettings.h"
#include "destinations/web/ServiceCallFailure.h"
#include "net/HVNRESTSignedServer.h"

namespace vesk {

// The two calls of Facebook's REST interface the destination makes, signed the service's way: the
// MD5 of every string parameter as name "=" value in sorted name order, then the secret, under
// "sig". POST calls over TLS to "<API host>/bestserver.php"; replies are FacebookRESTResponse.
// Blocking, on the calling thread.
class FacebookRESTServer : public HVNRESTSignedServer {
 public:
  // How a publish failed: how the call ended, and the code the user is shown (the service's
  // error_code as it came, the call layer's code; empty for a reply that could not be read).
  struct PublishFailure {
    ServiceCallFailure call;
    QString code;
  };
  // Post-field keys (the capture's destination information).
  static inline const QString kPublishMessage = QStringLiteral("publishMessage");
  static inline const QString kPublishTitle = QStringLiteral("publishTitle");
  static inline const QString kPublishDescription = QStringLiteral("publishDescription");
  static inline const QString kProductSite = QStringLiteral("https://vesk.app/");

  explicit FacebookRESTServer(
      FacebookServiceSettings settings = FacebookServiceSettings::current());

  // Stream.publish of the post with the session; the post's permalink.
  std::expected<QString, PublishFailure> publishToStream(const QVariantMap &postFields,
                                                         const QString &sessionKey,
                                                         const QString &secret);
  // Users.getInfo's "user" entry ({"name", "pic_square"}), signed with the application secret.
  std::optional<QVariantMap> getUserInfoForUserID(const QString &userId);

  // The wall post's attachment and action links, as sent.
  static QString attachmentFor(const QVariantMap &postFields);
  static QString actionLinks();

  RESTParameters generatedParameters(const RESTParameters &stringParameters) const override;
  QString hashSignature(const QString &text) const override;
  QString urlEncoding(const QVariant &value) const override { return value.toString(); }

  static QString replaceQuotesWithDoubleQuotes(const QString &text);
  // Every UTF-16 unit from 32 to 126 but '"', '\'' and '\\' as it is; every other as "\uXXXX".
  static QString handleEscapingUnicorns(const QString &text);

 private:
  std::unique_ptr<HVNRESTResponse> call(const QString &method, const RESTParameters &parameters);

  FacebookServiceSettings mSettings;
};

}  // namespace vesk
