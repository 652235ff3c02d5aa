/*
 * Builds a redirect page address by putting four percent-encoded values into the query of the
 * redirect endpoint in use.
 */
#include "sharing/HVNRedirectURLCategory.h"


#include "sharing/RedirectManager.h"

namespace vesk::HVNRedirectURLCategory {

namespace {

// Everything but unreserved characters is encoded: "&", "=", "#", "+" and "%" stay in the value.
QString queryValue(const QString &value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace

QUrl hvnRedirectUrlStringForTag(const QString &tag, const QString &product, const QString &version,
                                const QString &language) {
  QUrl url = RedirectManager::redirectEndpoint();
  // setQuery replaces any query the endpoint carried. Every value is already encoded, so strict
  // parsing keeps them as written: a tag "a&b" arrives as "a%26b" and cannot split the query.
  url.setQuery(
      QStringLiteral("target=%1&product=%2&version=%3&lang=%4")
          .arg(queryValue(tag), queryValue(product), queryValue(version), queryValue(language)),
      QUrl::StrictMode);
  return url;
}

}  // namespace vesk::HVNRedirectURLCategory
