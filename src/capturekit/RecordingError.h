#pragma once

#include <QString>

#include <expected>

namespace vesk {

// Why a recording, a movie file or an MPEG-4 conversion could not be made: the error of the
// recording framework and of the recording driver above it.
struct RecordingError {
  enum class Kind {
    NotPrepared,  // asked out of turn: prepared twice, never prepared, nothing being recorded
    Unsupported,  // a size, pixel format, sound format or setting that is not recorded
    SetupFailed,  // a screen, microphone, encoder or file could not be set up for the recording
    SoundServer,  // the sound server could not be reached
    Codec,        // an encoder or decoder refused a picture or sound
    File,         // the movie could not be created, read, written or put in place
    Unnamed,      // the movie, written and flushed, could not take its name (the rename failed)
    OutOfMemory,
    Stopped,  // the conversion was asked to stop
  };
  Kind kind = Kind::File;
  QString text;  // the message logged and shown, naming what failed
};

// For return statements: `return recordingFailure(RecordingError::Kind::File, text);`.
inline std::unexpected<RecordingError> recordingFailure(RecordingError::Kind kind, QString text) {
  return std::unexpected(RecordingError{kind, std::move(text)});
}

}  // namespace vesk
