/*
 * Builds redirect URLs from the endpoint setting when it is an absolute http(s) URL with a host,
 * else the built-in one, with a query naming the tag, program version and platform, and opens them
 * in the browser.
 */
#include "sharing/RedirectManager.h"

#include "log/HVLog.h"
#include "platform/UserDefaults.h"
#include "widgets/DesktopLinks.h"

namespace vesk {

namespace {

// Everything but unreserved characters is encoded, so "&", "=", "#" and "+" stay inside the value.
QString queryValue(const QString &value) {
  // For example a tag "a&b" becomes "a%26b".
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace

QUrl RedirectManager::redirectEndpoint() {
  const QString configured = UserDefaults::standard().stringForKey(kRedirectEndpointKey);
  if (!configured.isEmpty()) {
    const QUrl url(configured, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("https") || scheme == QLatin1String("http"))) {
      return url;
    }
    // Logged on every call while the setting stays invalid; the default is then used.
    HVLogWithPrefix(LogCategory::Error, "Ignoring invalid %s setting: %s",
                    qPrintable(kRedirectEndpointKey), qPrintable(configured));
  }
  return QUrl(kDefaultRedirectEndpoint);
}

QUrl RedirectManager::URLForRedirectTag(const QString &tag) {
  // An empty tag gives an empty, invalid QUrl rather than a bare endpoint.
  if (tag.isEmpty()) return {};
  QUrl url = redirectEndpoint();
  url.setQuery(QStringLiteral("target=%1&product=vesk&lang=enu&ver=%2&os=%3")
                   .arg(queryValue(tag), queryValue(QStringLiteral(VESK_VERSION)), kPlatform),
               QUrl::StrictMode);
  return url;
}

void RedirectManager::launchRedirectTag(const QString &tag) {
  if (!tag.isEmpty()) DesktopLinks::openWebPage(URLForRedirectTag(tag));
}

}  // namespace vesk
