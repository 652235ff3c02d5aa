#pragma once

#include <QString>

namespace vesk {

// How a recording ended, as the recording session reports it to the capture control and the
// capture control to the application controller.
struct VideoRecordingResult {
  // The finished movie when `success`; otherwise the name the recording was given, which names no
  // file (or is empty when there was no file for it).
  QString path;
  bool truncated = false;   // the frame limit stopped it
  bool success = false;     // a stop left a movie; false after a cancel, a redo or a failure

  static VideoRecordingResult recorded(const QString &path, bool truncated) { return {path, truncated, true}; }
  static VideoRecordingResult notRecorded(const QString &path) { return {path, false, false}; }
};

}  // namespace vesk
