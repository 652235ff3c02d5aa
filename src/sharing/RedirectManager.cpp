#include "sharing/RedirectManager.h"

#include "log/HVLog.h"
#include "platform/UserDefaults.h"

#include <QDesktopServices>
#include <mutex>

namespace vesk {

namespace {

std::mutex gOpenerMutex;
RedirectManager::UrlOpener gOpener;

// Everything but unreserved characters is encoded, so "&", "=", "#" and "+" stay inside the value.
QString queryValue(const QString &value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace

void RedirectManager::setUrlOpener(UrlOpener opener) {
  std::lock_guard lock(gOpenerMutex);
  gOpener = std::move(opener);
}

QUrl RedirectManager::redirectEndpoint() {
  const QString configured = UserDefaults::standard().stringForKey(kRedirectEndpointKey);
  if (!configured.isEmpty()) {
    const QUrl url(configured, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("https") || scheme == QLatin1String("http"))) {
      return url;
    }
    HVLogWithPrefix(LogCategory::Error, "Ignoring invalid %s setting: %s",
                    qPrintable(kRedirectEndpointKey), qPrintable(configured));
  }
  return QUrl(kDefaultRedirectEndpoint);
}

QUrl RedirectManager::URLForRedirectTag(const QString &tag) {
  if (tag.isEmpty()) return {};
  QUrl url = redirectEndpoint();
  url.setQuery(QStringLiteral("target=%1&product=vesk&lang=enu&ver=2.0.0&os=mac").arg(queryValue(tag)),
               QUrl::StrictMode);
  return url;
}

bool RedirectManager::launchRedirectTag(const QString &tag) {
  const QUrl url = URLForRedirectTag(tag);
  if (!url.isValid()) return false;
  return openURL(url);
}

bool RedirectManager::openURL(const QUrl &url) {
  UrlOpener opener;
  {
    std::lock_guard lock(gOpenerMutex);
    opener = gOpener;
  }
  return opener ? opener(url) : QDesktopServices::openUrl(url);
}

}  // namespace vesk
