#pragma once

#include "capture/CaptureError.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <expected>
#include <optional>

namespace vesk {

// How a capture ended, as the capture control hands it back: one result per capture.
struct CaptureResult {
  enum class Kind {
    Image,      // "Capture an Image": the still is written to `file` unless `error` says why not
    Video,      // a recording ended; its movie is at `file` when `kept`
    Cancelled,  // the selection was cancelled, or was empty; nothing was named
  };

  Kind kind = Kind::Cancelled;
  QRectF rect = {};   // the captured region (y-up global coordinates)
  QString file = {};  // the name the file-namer gave; empty when it gave none
  // Image: written; Video: stopped by the user with a movie (not a cancel, a redo or a failure,
  // which the recording has already told the user about).
  bool kept = false;
  std::optional<CaptureError> error = {};  // Image: why it was not written
  bool truncated = false;  // Video: the recording reached its length limit
  QImage poster = {};      // Video: the still that stands for the movie
  QImage image = {};       // Image: the pixels written, so the editor need not read them back
};

// Where the capture control puts its files: the only thing it asks of the program around it
// besides taking the result. GUI thread.
class CaptureFileNamer {
 public:
  virtual ~CaptureFileNamer() = default;
  // A new private file for a still image; an error when none can be made.
  virtual std::expected<QString, CaptureError> imageFilePath() = 0;
  // A free name for a recording in `format` ("swf" or "mp4"): nothing is at that name, since the
  // recording makes its movie itself and never writes over a file.
  virtual std::expected<QString, CaptureError> videoFilePath(const QString &format) = 0;
};

}  // namespace vesk
