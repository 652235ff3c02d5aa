#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <expected>

#include "history/BinError.h"

namespace vesk {

// File access of the history: listing the item folders' files, reading and writing the items'
// property lists, and the few file operations the store needs to stay safe across crashes. No
// state; callable on any thread.
class BinFileHelper {
 public:
  // For every folder in the history root (folders that are symbolic links are not items), the path
  // "<root>/<entry>/<entry>.<extension>" when that file exists, in the order of the listing.
  static QStringList binFilePathsOfType(const QString &extension, const QString &rootPath);
  static QStringList binFilePathsOfType(const QString &extension);

  // The dictionary of a property list (XML or binary); an error when the file is missing, cannot
  // be parsed or is not a dictionary.
  static std::expected<QVariantMap, BinError> infoDictionaryFromInfoFilePath(const QString &path);
  // Writes the dictionary as a binary property list, atomically.
  static std::expected<void, BinError> writeInfoDictionary(const QVariantMap &dictionary,
                                                           const QString &path);

  // True when the file is a whole PNG: the signature at the start and the end chunk at the end. A
  // cheap check (two small reads) that finds thumbnails cut short by a crash or a full disk.
  static bool isCompletePng(const QString &path);
  // The same two checks for files named inside an open folder (the scan reads thousands of items,
  // and short lookups from the item's folder cost much less than whole paths).
  static bool isCompletePngAt(int folderFd, const QByteArray &name);
  static std::expected<QVariantMap, BinError> infoDictionaryAt(int folderFd,
                                                               const QByteArray &name);

  enum class CreateFolderError { AlreadyExists, Failed };
  // Creates the folder exclusively (0700): an existing file or folder of that name is an error,
  // never reused.
  static std::expected<void, CreateFolderError> createFolderExclusively(const QString &path);

  // Removes an item folder and everything inside it without following any symbolic link, but only
  // when it is a real folder (not a link) directly inside `rootPath` that is an item's: its name is
  // an item number, or it holds its own record ("<name>.info2"), as the scan takes it.
  static std::expected<void, BinError> removeItemFolder(const QString &folderPath,
                                                        const QString &rootPath);

  // Copies a file to `target` through a temporary file in the target's folder: the target appears
  // whole or not at all, and an existing target is never replaced.
  static std::expected<void, BinError> copyFileExclusively(const QString &source,
                                                           const QString &target);
  // Moves a file to `target`, never replacing an existing one; across file systems it copies
  // (as above) and then removes the source.
  static std::expected<void, BinError> moveFileExclusively(const QString &source,
                                                           const QString &target);
};

}  // namespace vesk
