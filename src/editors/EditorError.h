#pragma once

#include <QString>

#include <expected>

namespace vesk {

// Why an editor could not save its capture or read its movie.
struct EditorError {
  enum class Kind {
    NoImage,     // there is no picture to save
    NoFile,      // no new file could be made for a changed history capture
    NotWritten,  // the capture could not be written or copied to its file
    Missing,     // the file the capture was opened from has gone
    Unreadable,  // the movie does not open, or has no decoder that opens
    NoStream,    // the movie has no pictures (or no sound)
    Damaged,     // the movie is damaged past decoding
    OutOfMemory,
  };
  Kind kind = Kind::NotWritten;
  QString text;  // the message logged and shown, naming what failed
};

// For return statements: `return editorFailure(EditorError::Kind::NotWritten, text);`.
inline std::unexpected<EditorError> editorFailure(EditorError::Kind kind, QString text) {
  return std::unexpected(EditorError{kind, std::move(text)});
}

}  // namespace vesk
