#pragma once

#include <QString>

namespace vesk {

// Why an update package was refused or could not be installed: a kind the updater can act on, and
// the text for the log.
struct UpdateError {
  enum class Kind {
    BadFeed,       // the feed is empty, too large, or not an RSS document we read
    BadKey,        // the public key or the signature is not of the right form
    BadSignature,  // the package's length or signature is not what the feed announced
    BadPackage,    // the package is damaged, cut off, or holds an entry it may not
    TooLarge,      // the package holds too many entries or unpacks larger than allowed
    FileSystem,    // a file or folder could not be opened, made, written, moved or flushed
  };

  Kind kind = Kind::BadPackage;
  QString text;
};

}  // namespace vesk
