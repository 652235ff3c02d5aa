#pragma once

#include <QString>
#include <expected>

#include "shell/update/UpdateError.h"

namespace vesk {

// Unpacks an update package, a gzip-compressed tar of one folder, streamed (zlib) into a folder.
// The package's top folder is stripped: "vesk-1.2/bin/vesk" lands as "<destination>/bin/vesk".
// Entry names come from the header (ustar), a GNU long-name entry or the entry's pax "path" record,
// the last winning; each must be UTF-8.
//
// Only regular files and folders are taken; every entry must lie inside the top folder (no
// absolute names, no "..", no links of either kind), and nothing is ever written through a link.
// Caps on the entry count and the unpacked size keep a hostile package from filling the disk.
// On an error the caller removes the destination. Any thread.
namespace PackageUnpacker {

struct Limits {
  qint64 maxTotalBytes = qint64(4) << 30;
  int maxEntries = 100000;
};

// `destination` must exist and be empty.
std::expected<void, UpdateError> unpack(const QString &packagePath, const QString &topFolder,
                                        const QString &destination, const Limits &limits = {});

// Whether an entry name lies inside `topFolder`; the part after it when it does (empty for the
// folder itself). No "..", ".", empty parts, backslashes or control characters.
std::expected<QString, UpdateError> relativeEntryName(const QString &entryName,
                                                      const QString &topFolder);

}  // namespace PackageUnpacker
}  // namespace vesk
