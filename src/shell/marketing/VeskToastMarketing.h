#pragma once

#include <QString>
#include <QUrl>

namespace vesk {

class UserDefaults;
class VeskToastWindow;

// The success toast's marketing strip: a message picked at random for every toast, from the
// downloaded package once it is in the cache, else from the built-in one. GUI thread.
namespace VeskToastMarketing {

// A PEM file of authorities trusted for the marketing downloads instead of the system's.
inline const QString kCACertificatesKey = QStringLiteral("MarketingCACertificates");

// $XDG_DATA_HOME/Holvane/Vesk/Cache/Marketing
QString cachedMarketingDirectory();
// The manifest's address: the "MarketingManifestURL" default when set, else the redirect tag
// "m_manifest".
QUrl manifestURL(const UserDefaults &defaults);

// Starts this run's download of the package (replacing any earlier one).
void downloadContentFromManifestAtURL(const QUrl &url, const QString &caCertificatesFile);
void startDownload(const UserDefaults &defaults);
bool downloadIsPending();
// Stops and joins the download (at shut-down).
void stopDownload();

// Sets the toast's marketing picture and link (none: the strip is hidden).
void applyNextMarketingMessageToToastWindow(VeskToastWindow &window);

}  // namespace VeskToastMarketing
}  // namespace vesk
