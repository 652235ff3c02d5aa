#pragma once

#include <QString>

namespace vesk {

class PathUtilities {
 public:
  // The file name (not a path) in `folder` that does not exist yet: "<name>.<ext>", else
  // "<name>-1.<ext>", "<name>-2.<ext>", ... The desired name is reduced to one file name first
  // (slashes and NULs become '-', "." and ".." become "_"), so a title never points elsewhere.
  static QString generateUniqueNameInFolder(const QString &folder, const QString &desiredFileName,
                                            const QString &extension);
};

}  // namespace vesk
