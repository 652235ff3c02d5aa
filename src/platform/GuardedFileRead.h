#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <expected>

#include "platform/FileUtilities.h"

namespace vesk::GuardedFileRead {

// Why a file could not be read whole.
struct Error {
  enum class Kind {
    Unreadable,  // open or read failed, or it is not a regular file (a FIFO, a device, a
                 // folder): the file may be fine, so it is to be left as it is
    TooLarge,    // a regular file larger than the caller accepts
  };
  Kind kind = Kind::Unreadable;
  QString text;  // names the file
};

// Reads a file the program did not write this run (settings, profiles, history items,
// thumbnails) whole, without ever blocking or growing without bound: the open is non-blocking, so
// a FIFO put in the file's place cannot hang the caller; anything but a regular file (after
// symbolic links, so a link to /dev/zero is refused) is refused before a byte is read; at most
// `maxBytes` are accepted, also from a file that grows while it is read. Any thread.
std::expected<QByteArray, Error> read(const QString &path, qint64 maxBytes);
// The same for `name` inside an open folder.
std::expected<QByteArray, Error> readAt(int folderFd, const QByteArray &name, qint64 maxBytes);

// True when `name` inside an open folder is a regular file (after symbolic links); never opens it.
bool isRegularFileAt(int folderFd, const QByteArray &name);

// For a file read as a stream (a capture being uploaded or copied): opened for reading as read()
// opens it, a regular file only, never waiting on a FIFO; no size cap. The descriptor is blocking
// again, as a regular file's always is.
std::expected<FileDescriptor, Error> openRegular(const QString &path);
// The same into `file`, opened read-only on its fileName() and closing the descriptor with it.
std::expected<void, Error> open(QFile &file);

}  // namespace vesk::GuardedFileRead
