#include "sharing/RedirectManager.h"

#include "core/Localization.h"
#include "log/HVLog.h"
#include "platform/UserDefaults.h"
#include "widgets/WindowTitles.h"

#include <QDesktopServices>
#include <QMessageBox>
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
  url.setQuery(QStringLiteral("target=%1&product=vesk&lang=enu&ver=%2&os=%3")
                   .arg(queryValue(tag), queryValue(QStringLiteral(VESK_VERSION)), kPlatform),
               QUrl::StrictMode);
  return url;
}

bool RedirectManager::launchRedirectTag(const QString &tag) {
  const QUrl url = URLForRedirectTag(tag);
  if (!url.isValid()) return false;
  return openURL(url);
}

void RedirectManager::followRedirectTag(const QString &tag) {
  if (tag.isEmpty() || launchRedirectTag(tag)) return;
  const QString address = URLForRedirectTag(tag).toString();
  HVLogWithPrefix(LogCategory::Error, "No web browser could be opened for %s", qPrintable(address));
  auto *alert = new QMessageBox(QMessageBox::Warning, QString(),
                                veskText("Vesk could not open a web browser."), QMessageBox::Ok);
  WindowTitles::name(*alert, QStringLiteral("BrowserUnavailable"));
  alert->setInformativeText(veskText("To see this page, open this address in a web browser:") +
                            QStringLiteral("\n\n") + address);
  alert->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  alert->setWindowModality(Qt::ApplicationModal);
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->open();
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
