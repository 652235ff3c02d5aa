#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <expected>

namespace vesk::AtomicFile {

// When write() has the file reach the disk: before it returns, or on DiskFlusher's thread after
// the file is placed (for settings written on the GUI thread, which must not wait on the disk; only
// a power cut in the moment before that flush may lose the new file).
enum class Flush { BeforeReturn, InBackground };

// Writes `data` to a temporary file beside `path`, flushes it and renames it over `path`, so a crash
// or a full disk leaves either the old file or the new one. `permissions` are POSIX mode bits.
std::expected<void, QString> write(const QString &path, const QByteArray &data,
                                   unsigned permissions = 0600, Flush flush = Flush::BeforeReturn);

// The same, but the file is placed as soon as it is whole, before it reaches the disk: readers
// see the old file or the new one, never part of one, and a crash of the program cannot change
// that; only a power cut before flushToDisk() may lose the new file. For files a user waits on.
std::expected<void, QString> writeFlushingLater(const QString &path, const QByteArray &data,
                                                unsigned permissions = 0600);
// Flushes a file written by writeFlushingLater() and its folder to the disk; false when the disk
// reports an error. Any thread (a worker's, as it may take long under load).
bool flushToDisk(const QString &path);

// The same for a copy of the file `source` (its permission bits too), read in chunks: the copy
// replaces `path` whole or not at all.
std::expected<void, QString> writeCopyOf(const QString &path, const QString &source);

// Removes the temporary files that interrupted write() calls (a crash, a power cut) left in
// `folder`: regular files named ".<name>.XXXXXX" (six letters or digits, as write() names them)
// that were not modified for `minimumAge`, so a write under way is never touched. Links and
// everything else are left alone. Returns the paths removed.
QStringList removeStaleTemporaries(const QString &folder,
                                   std::chrono::seconds minimumAge = std::chrono::minutes(10));

// Renames an unreadable file to `<path>.corrupt` (or `.corrupt-1`, `-2`, ... when an earlier copy is
// kept there) so it is kept for the user and never overwritten silently. Returns the new path.
std::expected<QString, QString> keepAside(const QString &path);

}  // namespace vesk::AtomicFile
