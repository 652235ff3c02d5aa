/*
 * Chooses the marketing message for each success toast and owns the run's single background
 * package download. startDownload installs the toast decorator and starts the download.
 * dynamicMessages reads the installed manifest once the download has ended and caches it until a
 * new download starts. stopDownload clears the decorator and ends the worker. All state lives in
 * two function-local statics.
 */
#include "shell/marketing/VeskToastMarketing.h"

#include "toasts/VeskToast.h"

#include <QDir>
#include <QRandomGenerator>
#include <memory>
#include <optional>

#include "core/DefaultsKeys.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "sharing/RedirectManager.h"
#include "toasts/VeskToastWindow.h"
#include "shell/marketing/MarketingManifest.h"
#include "shell/marketing/MarketingPackage.h"
#include "shell/marketing/MarketingPackageDownload.h"

namespace vesk::VeskToastMarketing {

namespace {

// Holds at most one download; destroying it requests a stop and joins its jthread.
std::unique_ptr<MarketingPackageDownload> &download() {
  static std::unique_ptr<MarketingPackageDownload> current;
  return current;
}

// The downloaded messages, read once the download of this run is over, then kept for the run.
std::optional<MarketingMessages> &dynamicContent() {
  static std::optional<MarketingMessages> content;
  return content;
}

// Waiting for the download to end means a manifest installed during this run is used instead of
// the previous one; until then callers fall back to the built-in messages.
const MarketingMessages *dynamicMessages() {
  if (!dynamicContent() && !downloadIsPending()) {
    dynamicContent() = MarketingPackage::toastMessagesForManifestAtPath(
        QDir(cachedMarketingDirectory()).filePath(MarketingManifest::kFileName));
  }
  // An empty message list counts as none, so the caller falls back to the built-in content.
  return dynamicContent() && !dynamicContent()->empty() ? &*dynamicContent() : nullptr;
}

}  // namespace

QString cachedMarketingDirectory() {
  return Paths::applicationSupportDir() + QStringLiteral("/Holvane/Vesk/Cache/Marketing");
}

QUrl manifestURL(const UserDefaults &defaults) {
  const QString setting = defaults.stringForKey(QString::fromLatin1(OvlUDMarketingManifestURL));
  return setting.isEmpty() ? RedirectManager::URLForRedirectTag(QStringLiteral("m_manifest"))
                           : QUrl(setting);
}

void downloadContentFromManifestAtURL(const QUrl &url, const QString &caCertificatesFile) {
  // Reset first, so the old worker is stopped and joined before the new one starts writing to the
  // same folder.
  download().reset();
  // Dropped so that the next toast rereads the manifest once the new download ends.
  dynamicContent().reset();
  download() = std::make_unique<MarketingPackageDownload>(url, cachedMarketingDirectory(),
                                                          caCertificatesFile);
}

void startDownload(const UserDefaults &defaults) {
  VeskToast::setAutoHideToastDecorator(applyNextMarketingMessageToToastWindow);
  downloadContentFromManifestAtURL(manifestURL(defaults),
                                   defaults.stringForKey(kCACertificatesKey));
}

bool downloadIsPending() { return download() && download()->pending(); }

void stopDownload() {
  VeskToast::setAutoHideToastDecorator({});
  download().reset();
}

void applyNextMarketingMessageToToastWindow(VeskToastWindow &window) {
  const MarketingMessages *messages = dynamicMessages();
  if (!messages) {
    messages = &MarketingPackage::defaultContent();
  }
  if (messages->empty()) {
    window.setMarketingImage({});
    window.setMarketingURL({});
    return;
  }
  const MarketingMessage &message =
      messages->at(QRandomGenerator::system()->bounded(static_cast<quint32>(messages->size())));
  window.setMarketingImage(message.image);
  window.setMarketingURL(message.url.toString());
}

}  // namespace vesk::VeskToastMarketing
