#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <stop_token>

#include "shell/update/UpdateFeed.h"

class QTemporaryDir;

namespace vesk {

// One update check, on a worker thread: fetch the feed, pick the newest later version, download its
// package into a private folder under TMPDIR and check its length and signature. Only a package
// that passed both is ever handed on.
struct UpdateCheckSettings {
  // A feed is a kilobyte or so: one that takes longer than this, however steadily it trickles, is
  // no feed worth waiting for.
  static constexpr int kFeedTimeLimitSeconds = 60;

  QUrl feed;
  QString caCertificatesFile;  // empty: the system's authorities
  QByteArray publicKey;        // raw Ed25519, 32 bytes
  QString runningVersion;      // only later versions are updates
  int feedTimeLimitSeconds = kFeedTimeLimitSeconds;
};

struct DownloadedUpdate {
  UpdateFeedItem item;
  std::shared_ptr<QTemporaryDir> folder;  // private (0700); removed with the last copy
  QString packagePath;
};

struct UpdateCheckResult {
  enum class Outcome {
    Found,       // `update` holds a verified package
    NoUpdate,    // the feed names nothing later than the running version
    Failed,      // the feed could not be fetched or read, or the download failed
    BadPackage,  // the package's length or signature is wrong
  };
  Outcome outcome = Outcome::Failed;
  std::optional<DownloadedUpdate> update;
  QString failure;
};

namespace UpdateCheck {

// Packages larger than this are refused before any byte is fetched.
constexpr qint64 kMaxPackageBytes = qint64(1) << 30;

// `kept`: a package an earlier check downloaded and verified; when the feed still names the same
// item, it is handed back as found rather than downloaded again.
UpdateCheckResult run(const UpdateCheckSettings &settings,
                      const std::optional<DownloadedUpdate> &kept, std::stop_token stop);

}  // namespace UpdateCheck
}  // namespace vesk
