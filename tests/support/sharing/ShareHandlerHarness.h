#pragma once

// Drives one share destination's handler as the share manager does (share, cancel, delete) and
// gives back what each operation reported, so a destination's tests are tables of captures,
// profiles and expected outcomes rather than copies of the plumbing.

#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

#include "core/CaptureInfo.h"
#include "sharing/Profile.h"
#include "sharing/ShareError.h"

namespace vesk {
class ShareHandlerBase;
}

namespace vesk::test {

// What one share or delete reported.
struct ShareOutcome {
  QString name;                   // the outcome's notification name; empty when none came
  bool succeeded = false;         // a share or delete completed successfully
  QVariantMap error;              // the failure as the user is shown it
  ShareError shareError;          // the failure itself
  std::vector<float> progress;    // every progress report's percentage, in order
  std::vector<qint64> bytesSent;  // and its byte count
  int outcomes = 0;               // how many outcomes came (the contract says one)
};

class ShareHandlerHarness {
 public:
  // Writes the sample captures: a 640 x 480 PNG and the first bytes of an MPEG-4 movie.
  ShareHandlerHarness();

  // Runs each share and delete on a thread of its own, as the share manager does, while the GUI
  // thread serves (login windows, cancels from a timer); otherwise on the calling thread.
  bool onShareThread = false;

  // Shares `capture` with `profile` on the calling thread, standing for the share manager's share
  // thread (or on one, with `onShareThread`), and waits for its one outcome, serving the GUI thread
  // meanwhile (clipboard work goes there).
  ShareOutcome share(ShareHandlerBase &handler, const CaptureInfo::Ptr &capture,
                     const Profile::Ptr &profile);
  // The same share, cancelled from the upload window at its first progress report of at least
  // `atPercent`; `cancelled` says whether such a report came.
  ShareOutcome shareCancelledAt(ShareHandlerBase &handler, const CaptureInfo::Ptr &capture,
                                const Profile::Ptr &profile, float atPercent = 0,
                                bool *cancelled = nullptr);
  // The same share on a share thread, stopped as the upload window's Stop does (requestCancel())
  // once `ready` holds (asked on the GUI thread as it serves): `stop` gets the handler's answer and
  // how long the share took from the Stop to its outcome.
  struct Stop {
    bool asked = false;
    std::optional<QString> refusal;
    qint64 msToOutcome = -1;
  };
  ShareOutcome shareStoppedWhen(ShareHandlerBase &handler, const CaptureInfo::Ptr &capture,
                                const Profile::Ptr &profile, const std::function<bool()> &ready,
                                Stop &stop);
  // Deletes the shared copy of `capture` and waits for the one outcome.
  ShareOutcome remove(ShareHandlerBase &handler, const CaptureInfo::Ptr &capture,
                      const Profile::Ptr &profile);

  // A capture record of `source` with this title, sized as the sample image.
  static CaptureInfo::Ptr capture(const QString &title, const QString &source);
  QString sourcePng() const { return path("source.png"); }
  QString sourceMp4() const { return path("source.mp4"); }
  // A capture of megabytes that does not compress (noise), small enough for a sending socket to
  // take whole: a PNG, or with `movie` an MPEG-4 movie's first bytes and noise. Written on first
  // use; empty when it could not be.
  QString largeSource(bool movie);
  // A path in the harness's temporary folder.
  QString path(const QString &name) const { return mDir.filePath(name); }
  QString folder() const { return mDir.path(); }

  static QByteArray readAll(const QString &path);
  // False when the file could not be written.
  static bool writeFile(const QString &path, const QByteArray &data);

 private:
  ShareOutcome run(const std::function<void()> &operation);

  QTemporaryDir mDir;
};

}  // namespace vesk::test
