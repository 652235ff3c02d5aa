#pragma once

#include <QString>
#include <QUrl>
#include <atomic>
#include <expected>
#include <stop_token>
#include <thread>

#include "shell/marketing/MarketingError.h"

namespace vesk {

// Fetches the dynamic marketing package into its cache folder on a worker thread:
// the manifest (HTTPS, redirects followed) as "manifest.pending", then every picture it names that
// is not cached yet, from beside the manifest's final address. Each download is written under a
// hidden temporary name and renamed when whole, and capped, so a cut-off or oversized file never
// takes a picture's name. When the pending manifest's messages are all usable it replaces
// "manifest.json" and the pictures it no longer names are removed (hidden files stay). A failure
// leaves the previous manifest in force.
//
// Created and destroyed on the GUI thread; the work runs on its own jthread, which stops and
// joins when the object goes.
class MarketingPackageDownload {
 public:
  static constexpr qint64 kMaxImageBytes = 2 * 1024 * 1024;

  MarketingPackageDownload(QUrl manifestURL, QString cacheFolder, QString caCertificatesFile);
  ~MarketingPackageDownload() = default;

  bool pending() const { return !mDone; }
  // Waits for the worker (tests and shut-down).
  void wait() {
    if (mWorker.joinable()) mWorker.join();
  }

  // The whole download, on the calling thread.
  static std::expected<void, MarketingError> run(const QUrl &manifestURL,
                                                 const QString &cacheFolder,
                                                 const QString &caCertificatesFile,
                                                 std::stop_token stop);

 private:
  std::atomic<bool> mDone = false;
  std::jthread mWorker;
};

}  // namespace vesk
