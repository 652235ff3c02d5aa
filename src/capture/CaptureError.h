#pragma once

#include <QString>

#include <expected>

namespace vesk {

// Why a still could not be taken or kept, or no file could be named for a capture.
struct CaptureError {
  enum class Kind {
    EmptyRegion,       // the selection holds no pixels
    ScreenUnreadable,  // the screen could not be grabbed
    OutOfMemory,       // no memory for the picture
    NotEncoded,        // the picture could not be encoded as PNG
    NoFile,            // no file could be named for the capture
    NotWritten,        // the still could not be written to its file
    NoCamera,          // the camera's device library could not be loaded
  };
  Kind kind = Kind::NotWritten;
  QString text;  // the message logged and shown, naming what failed
};

// For return statements: `return captureFailure(CaptureError::Kind::NoFile, text);`.
inline std::unexpected<CaptureError> captureFailure(CaptureError::Kind kind, QString text) {
  return std::unexpected(CaptureError{kind, std::move(text)});
}

}  // namespace vesk
