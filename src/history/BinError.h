#pragma once

#include <QString>

namespace vesk {

// Why an operation of the history store failed: a kind the caller can act on, and the text the
// log and the user's alert carry.
struct BinError {
  enum class Kind {
    Unavailable,     // the history folder could not be made or its scan did not end well
    MissingCapture,  // no capture record, or its file is not there
    NoFreeFolder,    // no item number or item folder is free
    NotAnItem,       // a path that is not an item's own folder or file: nothing was touched
    Unreadable,      // a stored file too large, that cannot be parsed, or is not a dictionary
    NotRead,         // a stored file that could not be read at all (no permission, an I/O error,
                     // not a regular file): it may be fine, so it is to be left as it is
    TargetExists,    // a copy or move would have replaced a file
    NoPicture,       // a picture that could not be encoded, or a movie without a decodable one
    FileSystem,      // making, writing, copying, moving or removing a file failed
  };

  Kind kind = Kind::FileSystem;
  QString text;  // names the file or folder concerned
};

}  // namespace vesk
