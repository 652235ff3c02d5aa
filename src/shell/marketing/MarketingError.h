#pragma once

#include <QString>

namespace vesk {

// Why the marketing package was not updated: a kind the caller can tell apart, and the text for
// the log.
struct MarketingError {
  enum class Kind {
    Download,     // the manifest or a picture could not be fetched
    BadManifest,  // the manifest is not one the toasts can use
    FileSystem,   // the cache folder or a file in it could not be made, kept or replaced
  };

  Kind kind = Kind::BadManifest;
  QString text;
};

}  // namespace vesk
