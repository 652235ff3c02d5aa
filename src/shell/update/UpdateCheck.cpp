/*
 * Runs one update check: fetch the feed, parse it, pick the newest item later than the running
 * version, then either hand back a kept package of that same item or download the package into a
 * fresh temporary folder and verify its length and signature. Every failure becomes a result with
 * an outcome and a log text rather than an error value. Only the last step builds a Found result
 * from a new download, and that result takes over the folder's shared ownership.
 */
#include "shell/update/UpdateCheck.h"

#include <QDir>
#include <QTemporaryDir>

#include "net/HttpsFetch.h"
#include "shell/update/PackageSignature.h"

namespace vesk::UpdateCheck {

namespace {

// Builds a result that is not Found; `update` stays empty and only the outcome and text are set.
UpdateCheckResult failed(UpdateCheckResult::Outcome outcome, const QString &why) {
  UpdateCheckResult result;
  result.outcome = outcome;
  result.failure = why;
  return result;
}

// The same package: what was verified stands.
bool isSameItem(const UpdateFeedItem &a, const UpdateFeedItem &b) {
  // The signature is compared too, so if the feed re-signs the same version, the package is
  // downloaded and checked again.
  return a.version == b.version && a.url == b.url && a.length == b.length &&
         a.signature == b.signature;
}

}  // namespace

UpdateCheckResult run(const UpdateCheckSettings &settings,
                      const std::optional<DownloadedUpdate> &kept, std::stop_token stop) {
  using Outcome = UpdateCheckResult::Outcome;
  const HttpsFetch::Request feedRequest{.url = settings.feed,
                                        .caCertificatesFile = settings.caCertificatesFile,
                                        .maxBytes = UpdateFeed::kMaxFeedBytes,
                                        .stop = stop,
                                        .timeLimitSeconds = settings.feedTimeLimitSeconds};
  const auto feed = HttpsFetch::get(feedRequest);
  if (!feed) {
    return failed(Outcome::Failed,
                  QStringLiteral("feed %1: %2").arg(settings.feed.toString(), feed.error().text));
  }
  const auto items = UpdateFeed::parse(feed->body);
  if (!items) {
    return failed(Outcome::Failed,
                  QStringLiteral("feed %1: %2").arg(settings.feed.toString(), items.error().text));
  }
  const auto newest = UpdateFeed::newestLaterThan(*items, settings.runningVersion);
  if (!newest) {
    UpdateCheckResult result;
    result.outcome = Outcome::NoUpdate;
    return result;
  }
  // The kept package matches the verified item field for field, so it is not verified again; only
  // the grace period, which isSameItem ignores, is taken fresh from the feed.
  if (kept && isSameItem(kept->item, *newest)) {
    UpdateCheckResult result;
    result.outcome = Outcome::Found;
    result.update = kept;
    result.update->item = *newest;  // its grace period as the feed has it now
    return result;
  }
  // Refused from the announced length alone, before any folder is made or connection opened.
  if (newest->length > kMaxPackageBytes) {
    return failed(Outcome::BadPackage,
                  QStringLiteral("the package of %1 is too large").arg(newest->version));
  }

  // Shared so that copies of the result share one folder; QTemporaryDir removes it by default when
  // the last owner goes, so each early return below also drops the folder and any partial
  // download.
  auto folder = std::make_shared<QTemporaryDir>(
      QDir(QDir::tempPath()).filePath(QStringLiteral("vesk-update-XXXXXX")));
  if (!folder->isValid()) {
    return failed(Outcome::Failed,
                  QStringLiteral("no private download folder: %1").arg(folder->errorString()));
  }
  // The version passed isPlainVersion in the feed parser, so this file name cannot leave the
  // folder.
  const QString packagePath =
      folder->filePath(QStringLiteral("vesk-%1.tar.gz").arg(newest->version));
  // One byte more than announced is enough to tell a longer package apart.
  const HttpsFetch::Request packageRequest{.url = newest->url,
                                           .caCertificatesFile = settings.caCertificatesFile,
                                           .maxBytes = newest->length + 1,
                                           .stop = stop};
  if (const auto downloaded = HttpsFetch::download(packageRequest, packagePath); !downloaded) {
    // TooLarge here means the server sent more than the feed announced, so the package itself is
    // blamed; every other fetch error is an ordinary failure.
    const auto kind = downloaded.error().outcome == HttpExchange::Outcome::TooLarge
                          ? Outcome::BadPackage
                          : Outcome::Failed;
    return failed(
        kind,
        QStringLiteral("package %1: %2").arg(newest->url.toString(), downloaded.error().text));
  }
  // The announced length is checked again here, so a body shorter than announced is also refused.
  if (auto verified = PackageSignature::verifyFile(packagePath, newest->length, newest->signature,
                                                   settings.publicKey);
      !verified) {
    return failed(
        Outcome::BadPackage,
        QStringLiteral("package %1: %2").arg(newest->url.toString(), verified.error().text));
  }
  UpdateCheckResult result;
  result.outcome = Outcome::Found;
  result.update = DownloadedUpdate{*newest, std::move(folder), packagePath};
  return result;
}

}  // namespace vesk::UpdateCheck
