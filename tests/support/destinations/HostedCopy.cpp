/*
 * Runs one upload of a fresh PNG capture through the hosting facade and waits until its delegate
 * reports success or failure, then returns the mediaSetId from the success info. The delegate's
 * callbacks and the polling loop take the same mutex, so the flag and info they share are read
 * whole.
 */
#include "HostedCopy.h"

#include <mutex>

#include "HostoraDestinationTestBed.h"
#include "hosting/HostoraOMatic.h"
#include "hosting/VeskHostoraRDTGenerator.h"
#include "support/Wait.h"

namespace vesk::test {

namespace {

struct UploadResult : HostoraOMaticDelegate {
  void uploadSucceededWithUploadInfo(const QVariantMap &uploadInfo) override {
    std::lock_guard lock(mutex);
    info = uploadInfo;
    done = true;
  }
  // A failure only ends the wait: info stays empty, so the caller's lookup of mediaSetId gives an
  // empty string.
  void uploadFailedWithError(const std::optional<HostoraOMaticError> &) override {
    std::lock_guard lock(mutex);
    done = true;
  }
  bool isDone() {
    std::lock_guard lock(mutex);
    return done;
  }
  std::mutex mutex;
  bool done = false;
  QVariantMap info;
};

}  // namespace

QString uploadMediaSet(HostoraDestinationTestBed &bed) {
  UploadResult result;
  HostoraOMatic facade;
  facade.setDelegate(&result);
  auto capture = bed.pngCapture(QStringLiteral("hosted.png"));
  facade.uploadMedia({capture->title(), capture->size(), capture->filePath()},
                     bed.bed.fake.authCodeFor(kUserName), QStringLiteral("Vesk"),
                     VeskHostoraRDTGenerator::rdtDataStringForVideoFileIsMP4(false), nullptr, {});
  waitUntil([&] { return result.isDone(); });
  // Detached before the locals are destroyed, so no later callback reaches result.
  facade.setDelegate(nullptr);
  return result.info.value(QStringLiteral("mediaSetId")).toString();
}

}  // namespace vesk::test
