#pragma once

#include <QString>

namespace vesk {

// Why a settings file of the sharing setup (the profiles, the button list) was not read or not
// written: a kind the caller can act on, and the text for the log.
struct SettingsFileError {
  enum class Kind {
    LeftAsItIs,        // the file on disk could not be read, so it is not written over this run
    Unreadable,        // the file does not parse, or holds nothing usable
    WouldNotReadBack,  // it would be written larger or deeper than it can be read back
    WriteFailed,       // encoding or writing the file failed
  };

  Kind kind = Kind::WriteFailed;
  QString text;
};

}  // namespace vesk
