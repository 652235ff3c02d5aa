/*
 * Runs the marketing package download on a worker thread and installs the result only when it is
 * whole. run fetches the manifest into "manifest.pending", parses it, fetches each named picture
 * not yet in the cache, checks the pending manifest's messages, then renames it over the installed
 * manifest and deletes the files it no longer names. fetchInto gives every download the same
 * write-then-rename step, and removeUnusedResources leaves hidden files alone, so partial
 * downloads are never deleted as unused. The worker sets mDone when it ends, whatever the result.
 */
#include "shell/marketing/MarketingPackageDownload.h"

#include <stdio.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "log/HVLog.h"
#include "net/ProxyLogins.h"
#include "shell/marketing/MarketingManifest.h"
#include "shell/marketing/MarketingPackage.h"
#include "net/HttpsFetch.h"

namespace vesk {

namespace {

// Kept beside the installed manifest under its own name, so a bad download never overwrites the
// one in use.
const QString kPendingName = QStringLiteral("manifest.pending");

// Downloads to ".<name>.partial" and renames it to `name` once whole.
std::expected<HttpsFetch::Reply, MarketingError> fetchInto(const QDir &folder, const QString &name,
                                                           const QUrl &url, qint64 maxBytes,
                                                           const QString &caFile,
                                                           std::stop_token stop) {
  // For name "p.png" this is "<folder>/.p.png.partial"; the leading dot keeps it away from
  // removeUnusedResources.
  const QString partial = folder.filePath(QLatin1Char('.') + name + QStringLiteral(".partial"));
  const HttpsFetch::Request request{
      .url = url, .caCertificatesFile = caFile, .maxBytes = maxBytes, .stop = stop};
  auto reply = HttpsFetch::download(request, partial);
  if (!reply) {
    return std::unexpected(
        MarketingError{MarketingError::Kind::Download,
                       QStringLiteral("%1: %2").arg(url.toString(), reply.error().text)});
  }
  // POSIX rename replaces an existing target in one step, so readers see either the old file or
  // the whole new one, never a mix.
  if (::rename(QFile::encodeName(partial).constData(),
               QFile::encodeName(folder.filePath(name)).constData()) != 0) {
    // Taken before QFile::remove, which may change errno.
    const QString why = qt_error_string(errno);
    QFile::remove(partial);
    return std::unexpected(MarketingError{MarketingError::Kind::FileSystem,
                                          QStringLiteral("cannot keep %1: %2").arg(name, why)});
  }
  return *reply;
}

void removeUnusedResources(const QDir &folder, const QStringList &named) {
  // QDir::System also lists broken links and special files, so these are removed too when the
  // manifest does not name them.
  for (const QString &file : folder.entryList(QDir::Files | QDir::System)) {
    if (file == MarketingManifest::kFileName || named.contains(file) ||
        file.startsWith(QLatin1Char('.'))) {
      continue;
    }
    if (!QFile::remove(folder.filePath(file))) {
      HVLogWithPrefix(LogCategory::Normal, "Marketing: cannot remove %s", qPrintable(file));
    }
  }
}

}  // namespace

// The lambda captures copies of the arguments, because the constructor's parameters end before the
// thread does. mDone is declared before mWorker, so it is initialised before the thread can write
// it.
MarketingPackageDownload::MarketingPackageDownload(QUrl manifestURL, QString cacheFolder,
                                                   QString caCertificatesFile)
    : mWorker([this, manifestURL, cacheFolder, caCertificatesFile](std::stop_token stop) {
        if (auto done = run(manifestURL, cacheFolder, caCertificatesFile, stop); !done) {
          HVLogWithPrefix(LogCategory::Normal, "Marketing package not updated: %s",
                          qPrintable(done.error().text));
        }
        // Set on success and on failure alike, so pending() only tells whether the worker has
        // ended.
        mDone = true;
      }) {}

std::expected<void, MarketingError> MarketingPackageDownload::run(const QUrl &manifestURL,
                                                                  const QString &cacheFolder,
                                                                  const QString &caFile,
                                                                  std::stop_token stop) {
  // The user did not ask for it: a proxy's login is never asked for, only one already given goes.
  const UnaskedProxyLogins unasked;
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(cacheFolder)) {
    return std::unexpected(MarketingError{MarketingError::Kind::FileSystem,
                                          QStringLiteral("cannot create %1").arg(cacheFolder)});
  }
  const QDir folder(cacheFolder);
  const auto manifestReply =
      fetchInto(folder, kPendingName, manifestURL, MarketingManifest::kMaxBytes, caFile, stop);
  if (!manifestReply) {
    return std::unexpected(manifestReply.error());
  }
  const QString pending = folder.filePath(kPendingName);
  const auto manifest = MarketingManifest::fromFilePath(pending);
  if (!manifest) {
    QFile::remove(pending);
    return std::unexpected(manifest.error());
  }
  // Pictures already in the folder are not fetched again, so a changed picture needs a new name to
  // replace a cached one.
  for (const QString &name : manifest->imageFilenames) {
    if (QFileInfo::exists(folder.filePath(name))) {
      continue;
    }
    // A failed picture still counts as done: the manifest then fails its check below.
    const QUrl imageURL =
        manifestReply->finalUrl.resolved(QUrl::fromEncoded(QUrl::toPercentEncoding(name)));
    if (auto fetched = fetchInto(folder, name, imageURL, kMaxImageBytes, caFile, stop); !fetched) {
      HVLogWithPrefix(LogCategory::Normal, "Marketing picture not fetched: %s",
                      qPrintable(fetched.error().text));
    }
  }
  // Reads the pending file, not the installed one, so the check covers the new messages together
  // with the pictures just fetched.
  if (!MarketingPackage::toastMessagesForManifestAtPath(pending)) {
    QFile::remove(pending);
    return std::unexpected(
        MarketingError{MarketingError::Kind::BadManifest,
                       QStringLiteral("the new manifest is not usable; the previous one stays")});
  }
  // The new manifest takes effect only with this rename; any earlier failure leaves the old one
  // installed.
  if (::rename(QFile::encodeName(pending).constData(),
               QFile::encodeName(folder.filePath(MarketingManifest::kFileName)).constData()) != 0) {
    const QString why = qt_error_string(errno);
    QFile::remove(pending);
    return std::unexpected(
        MarketingError{MarketingError::Kind::FileSystem,
                       QStringLiteral("cannot install the manifest: %1").arg(why)});
  }
  // Runs last, so the old manifest's pictures are removed only once it has been replaced.
  removeUnusedResources(folder, manifest->imageFilenames);
  return {};
}

}  // namespace vesk
