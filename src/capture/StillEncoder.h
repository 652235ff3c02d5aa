#pragma once

#include "capture/CaptureError.h"
#include "capture/FrozenScreen.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRectF>

#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace vesk {

// Encodes the still of a released selection from the frozen displays on a worker thread, so the
// PNG is ready, or nearly, when "Capture an Image" is clicked: the encode runs while the panel
// shows and the user moves to it. The worker holds implicitly shared copies of the frozen pictures
// and only reads them. Owned and called on the GUI thread.
class StillEncoder {
 public:
  // The still's pixels as cut from the displays (the editor opens on them) and its PNG.
  struct Still {
    QImage image;
    QByteArray png;
  };
  using Result = std::expected<Still, CaptureError>;

  ~StillEncoder() { cancel(); }

  // Encodes the part of `screens` in `rect` (global coordinates), after any earlier encode.
  void start(const QRectF &rect, std::vector<FrozenScreen> screens);
  // Calls `done` on `context`'s thread once the encode of `rect` has finished, so the GUI thread
  // need not wait for it in take(): true when it will; false when that encode has finished (or was
  // never started) and take() answers at once. `context` outlives the encoder; a call posted
  // before a cancel() still comes.
  bool whenDone(const QRectF &rect, QObject *context, std::function<void()> done);
  // The still of `rect` once the worker has finished it; nothing when no encode of that rectangle
  // was started. Each encode is taken once.
  std::optional<Result> take(const QRectF &rect);
  // Waits for the worker and drops its still (the selection changed or ended; the frozen pictures
  // are wiped next).
  void cancel();

  // The still of `rect` cut from `screens`, and encoded as PNG, on the calling thread.
  static Result encode(const QRectF &rect, std::span<const FrozenScreen> screens);

 private:
  struct Done {
    QObject *context;
    std::function<void()> call;
  };

  std::optional<QRectF> mRect;
  std::mutex mMutex;       // the worker's end against whenDone()
  Result mResult;          // the worker's; read only after it has been joined
  bool mFinished = false;  // the worker has set mResult
  std::optional<Done> mDone;
  std::jthread mWorker;    // last: joined before the rest goes
};

}  // namespace vesk
