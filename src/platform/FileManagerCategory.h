#pragma once

#include <QString>
#include <QStringList>
#include <expected>
#include <optional>
#include <sys/types.h>

namespace vesk {

// File helpers shared by the editors and the history.
namespace FileManagerCategory {

// True when every path is a readable file (an empty list is true).
bool filePathsAreReadable(const QStringList &paths);

// Removes each path (a folder with its contents; a link, not its target). A path that cannot be
// removed is logged and the rest are still tried; true when all went.
bool deleteFiles(const QStringList &paths);

// A new, empty file "temp_<n>[.ext]" in `folder`, created exclusively (0600, never through a
// link) with an unpredictable number, and its path. The caller owns the file and replaces its
// contents. A missing folder is created (0700, not its parents); failing that is an error.
std::expected<QString, QString> generateFileNameInsideFolder(const QString &folder,
                                                             const QString &extension = {});
// The same in the program's private temporary folder (Paths::temporaryDir()).
std::expected<QString, QString> generateFileNameInTempFolder(const QString &extension = {});

// chmod; failures are logged and returned.
std::expected<void, QString> setPermissionsForFile(const QString &path, mode_t permissions);

// Makes the folder and every missing folder above it, each with `mode`. A partial path that exists
// must be a folder.
std::expected<void, QString> createDirectoryAndParentsAtPath(const QString &path, mode_t mode = 0755);

}  // namespace FileManagerCategory
}  // namespace vesk
