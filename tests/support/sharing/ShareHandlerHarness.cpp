/*
 * Runs one share destination's handler the way the share manager would and turns what it posts to
 * the default notification centre into a ShareOutcome. Every share, cancelled share, stopped share
 * and delete goes through run(). run() starts a ShareNotificationRecorder, runs the operation on
 * the calling thread or on a jthread (chosen by onShareThread), then serves the GUI thread through
 * waitUntil until an outcome notification is in. shareCancelledAt and shareStoppedWhen add
 * observers under a local owner address for one share and remove them by that owner afterwards.
 * shareStoppedWhen forces onShareThread on for its share and restores it after.
 */
#include "ShareHandlerHarness.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTimer>
#include <atomic>
#include <thread>

#include "core/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "sharing/ShareHandlerBase.h"
#include "support/PixelSample.h"
#include "support/Wait.h"
#include "support/sharing/ShareNotificationRecorder.h"
#include "support/sharing/ShareStart.h"

namespace vesk::test {

ShareHandlerHarness::ShareHandlerHarness() {
  QImage image(640, 480, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  EXPECT_TRUE(image.save(sourcePng()));
  // The explicit length 12 keeps the leading NUL bytes; a QByteArray built from the bare literal
  // would stop at the first NUL and be empty.
  EXPECT_TRUE(writeFile(sourceMp4(), QByteArray("\0\0\0\x18"
                                                "ftypmp42",
                                                12)));
}

QString ShareHandlerHarness::largeSource(bool movie) {
  const QString made = path(movie ? "large.mp4" : "large.png");
  // A file written by an earlier call in the same temporary folder is reused as it is, so the
  // picture is made at most once per harness.
  if (QFileInfo::exists(made)) return made;
  const QImage image = incompressiblePicture({640, 640});
  if (movie) {
    // The movie is the same 12-byte header used for sourceMp4, followed by the picture's raw pixel
    // bytes as they lie in memory.
    const QByteArray pixels(reinterpret_cast<const char *>(image.constBits()),
                            image.sizeInBytes());
    return writeFile(made, QByteArray("\0\0\0\x18" "ftypmp42", 12) + pixels) ? made : QString();
  }
  return image.save(made) ? made : QString();
}

ShareOutcome ShareHandlerHarness::run(const std::function<void()> &operation) {
  const QStringList outcomes = {SHShareCompletedSuccessfully, SHShareFailed,
                                SHDeleteCompletedSuccessfully, SHDeleteFailed};
  // The recorder exists before the operation starts, so reports posted while it runs are kept; it
  // listens for progress as well as the four outcome names.
  ShareNotificationRecorder recorder(QStringList{SHShareUpdateProgress} + outcomes);
  const auto outcomeCount = [&] {
    int count = 0;
    // Only the four outcome names count here; progress reports alone do not end the wait.
    for (const Notification &note : recorder.notifications()) count += outcomes.contains(note.name);
    return count;
  };
  if (onShareThread) {
    std::atomic<bool> done = false;
    // The jthread joins when it leaves scope, and waitUntil has already seen done by then, so the
    // join does not block the GUI thread.
    std::jthread thread([&] {
      operation();
      done = true;
    });
    waitUntil([&] { return done.load(); });
  } else {
    operation();
  }
  // A destination may report from a thread of its own after the operation has returned.
  waitUntil([&] { return outcomeCount() > 0; });
  ShareOutcome outcome;
  for (const Notification &note : recorder.notifications()) {
    if (note.name == SHShareUpdateProgress) {
      outcome.progress.push_back(note.userInfo.value(ShareHandlerBase::kProgress).toFloat());
      outcome.bytesSent.push_back(note.userInfo.value(ShareHandlerBase::kBytesSent).toLongLong());
      continue;
    }
    // Each outcome adds to the count, but the last one's name, error and success fill the fields;
    // the EXPECT_EQ below reports a second outcome.
    ++outcome.outcomes;
    outcome.name = note.name;
    outcome.succeeded =
        note.name == SHShareCompletedSuccessfully || note.name == SHDeleteCompletedSuccessfully;
    outcome.error = errorOf(note);
    outcome.shareError = shareErrorOf(note);
  }
  EXPECT_EQ(outcome.outcomes, 1) << "every share or delete ends with exactly one outcome";
  return outcome;
}

ShareOutcome ShareHandlerHarness::share(ShareHandlerBase &handler, const CaptureInfo::Ptr &capture,
                                        const Profile::Ptr &profile) {
  return run([&] { startShare(handler, capture, profile); });
}

ShareOutcome ShareHandlerHarness::shareCancelledAt(ShareHandlerBase &handler,
                                                   const CaptureInfo::Ptr &capture,
                                                   const Profile::Ptr &profile, float atPercent,
                                                   bool *cancelled) {
  bool sent = false;
  // Only the address matters: it is the owner key that removeOwner uses to drop this one observer
  // afterwards.
  const int owner = 0;
  NotificationCenter::defaultCenter().addObserver(
      SHShareUpdateProgress,
      [&](const Notification &note) {
        // sent makes cancelShare run once, at the first report at or past atPercent; with the
        // default 0, the first report cancels.
        if (!sent && note.userInfo.value(ShareHandlerBase::kProgress).toFloat() >= atPercent) {
          sent = true;
          handler.cancelShare();
        }
      },
      nullptr, &owner);
  ShareOutcome outcome = share(handler, capture, profile);
  NotificationCenter::defaultCenter().removeOwner(&owner);
  if (cancelled != nullptr) *cancelled = sent;
  return outcome;
}

ShareOutcome ShareHandlerHarness::shareStoppedWhen(ShareHandlerBase &handler,
                                                   const CaptureInfo::Ptr &capture,
                                                   const Profile::Ptr &profile,
                                                   const std::function<bool()> &ready, Stop &stop) {
  QElapsedTimer sinceStop;
  std::atomic<bool> ended = false;
  QTimer watch;
  // The timer fires on the GUI thread while run's waitUntil serves events, every 10 ms. It
  // requests cancel once, and only while no outcome has come and ready() holds.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (stop.asked || ended || !ready()) return;
    stop.asked = true;
    sinceStop.start();
    stop.refusal = handler.requestCancel();
  });
  watch.start(10);
  const int owner = 0;
  // Only share outcomes are observed; the first one after the request sets msToOutcome, and any
  // outcome stops further requests.
  for (const char *name : {SHShareCompletedSuccessfully, SHShareFailed}) {
    NotificationCenter::defaultCenter().addObserver(
        name,
        [&](const Notification &) {
          if (stop.asked && stop.msToOutcome < 0) stop.msToOutcome = sinceStop.elapsed();
          ended = true;
        },
        nullptr, &owner);
  }
  const bool threaded = onShareThread;
  // The share has to leave the GUI thread free for the timer to run, so a share thread is forced
  // and the caller's setting is restored after.
  onShareThread = true;
  ShareOutcome outcome = share(handler, capture, profile);
  onShareThread = threaded;
  NotificationCenter::defaultCenter().removeOwner(&owner);
  return outcome;
}

ShareOutcome ShareHandlerHarness::remove(ShareHandlerBase &handler, const CaptureInfo::Ptr &capture,
                                         const Profile::Ptr &profile) {
  // On a worker, as the share manager runs it: a delete returns only once it has reported, and a
  // destination may report from the GUI thread, which waits here serving it. Stopped (if it never
  // reports) and joined once the outcome is in.
  std::jthread deleter;
  return run([&] {
    // The lambda returns as soon as the thread starts, so run goes straight to waiting for the
    // outcome; runDelete gets the jthread's own stop token.
    deleter = std::jthread([&](std::stop_token stop) { handler.runDelete(capture, profile, stop); });
  });
}

CaptureInfo::Ptr ShareHandlerHarness::capture(const QString &title, const QString &source) {
  auto record = CaptureInfo::create();
  record->setTitle(title);
  record->setFilePath(source);
  // The size is always the sample image's 640 x 480, whatever `source` holds.
  record->setSize(QSizeF(640, 480));
  return record;
}

QByteArray ShareHandlerHarness::readAll(const QString &path) {
  QFile file(path);
  // A file that cannot be opened and an empty file both give an empty array.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ShareHandlerHarness::writeFile(const QString &path, const QByteArray &data) {
  QFile file(path);
  // WriteOnly truncates an existing file. The result is true only when the open, a write of every
  // byte and the flush all succeed, checked in that order.
  return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

}  // namespace vesk::test
