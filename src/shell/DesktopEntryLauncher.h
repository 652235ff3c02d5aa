#pragma once

#include <QString>
#include <QStringList>
#include <expected>

namespace vesk {

// Why a file could not be opened with another application.
struct OpenWithError {
  enum class Kind {
    MissingFile,  // the file to hand over is not there
    BadEntry,     // the desktop entry cannot be read, is too large, or has no usable Exec line
    NotStarted,   // the entry's program did not start
    FileSystem,   // the copy handed over, or its folder, could not be made
  };

  Kind kind = Kind::BadEntry;
  QString text;  // names the entry, program or file
};

// Starts an installed application from its desktop entry with one file, the way a file manager's
// "Open With" does: the entry's Exec line is split by the desktop-entry quoting rules and its field
// codes filled in, and the program is started directly, never through a shell.
class DesktopEntryLauncher {
 public:
  // The program and its arguments for opening `filePath` with the entry whose text is `entry`
  // (the contents of a ".desktop" file at `entryPath`). An error when the entry has no usable Exec
  // line. %f and %F become the path, %u and %U its file URL, %k the entry's path, %c its name, %i
  // the icon option, %% a percent sign; other codes are dropped. An entry without a file code gets
  // the path as its last argument.
  static std::expected<QStringList, OpenWithError> commandLine(const QString &entry,
                                                               const QString &entryPath,
                                                               const QString &filePath);
  // Reads the entry and starts its program with the file; an error when it cannot be read or the
  // program does not start.
  static std::expected<void, OpenWithError> openFile(const QString &entryPath,
                                                     const QString &filePath);
};

}  // namespace vesk
