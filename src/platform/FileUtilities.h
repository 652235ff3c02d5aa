#pragma once

#include <QByteArrayView>
#include <QString>

#include <expected>
#include <functional>
#include <system_error>
#include <sys/types.h>

namespace vesk {

// Owns one POSIX file descriptor and closes it when it goes out of scope. Move-only.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : mFd(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(FileDescriptor &&other) noexcept : mFd(other.release()) {}
  FileDescriptor &operator=(FileDescriptor &&other) noexcept {
    if (this != &other) {
      reset(other.release());
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor &) = delete;
  FileDescriptor &operator=(const FileDescriptor &) = delete;

  int get() const { return mFd; }
  bool isValid() const { return mFd >= 0; }
  explicit operator bool() const { return isValid(); }
  int release() {
    const int fd = mFd;
    mFd = -1;
    return fd;
  }
  // Closes the descriptor now; the result of close(2) (0, or -1 with errno set). A descriptor
  // whose data must be known to be written is closed this way and the result checked.
  int close();
  void reset(int fd = -1);

 private:
  int mFd = -1;
};

// Small POSIX file helpers shared by every layer. Thread-safe (no shared state).
namespace FileUtilities {

// fsyncs the folder `folder` (a native path) so that a rename in it is durable; a failure leaves
// a complete file, so it is not reported.
void syncFolder(const QByteArray &folder);

// A new file ".<name>.XXXXXX" beside a target, created exclusively (the name AtomicFile's clean-up
// of stale temporaries knows), removed again unless it was placed at the target. Move-only.
class TemporaryFileBeside {
 public:
  enum class Mode { Replace, NoReplace };
  // Whether the file and its folder reach the disk before place() returns, or are left to
  // flushToDisk() later (the file shows at once; a power cut before the flush may lose it).
  enum class Sync { BeforeRename, Later };

  // The errno of a failure.
  static std::expected<TemporaryFileBeside, int> create(const QString &target);
  ~TemporaryFileBeside();
  TemporaryFileBeside(TemporaryFileBeside &&other) noexcept;
  TemporaryFileBeside &operator=(TemporaryFileBeside &&) = delete;

  int fd() const { return mFile.get(); }
  // Sets `permissions`, fsyncs and closes the file, renames it to the target and syncs the folder:
  // Replace puts it over whatever is there, NoReplace only where nothing is (renameNoReplace();
  // std::errc::file_exists). On failure the temporary file is removed.
  std::expected<void, std::errc> place(mode_t permissions, Mode mode,
                                       Sync sync = Sync::BeforeRename);

 private:
  TemporaryFileBeside(FileDescriptor file, QByteArray path, QString target);

  FileDescriptor mFile;
  QByteArray mPath;
  QString mTarget;
  bool mPlaced = false;
};

// Why a copy stopped.
struct CopyError {
  enum class Kind { Cancelled, TargetExists, Failed };
  Kind kind = Kind::Failed;
  QString description;  // "<path>: <reason>", for the log
};

// Called after every chunk copied with the bytes copied so far and the total; false stops the copy
// as CopyError::Kind::Cancelled.
using CopyProgress = std::function<bool(qint64 bytesCopied, qint64 totalBytes)>;

// Copies the rest of `from` to `to` in 1 MiB chunks, retrying EINTR and short writes.
// `sourceName` and `targetName` name the two in the error's description.
std::expected<void, CopyError> copyAll(int from, int to, const QString &sourceName,
                                       const QString &targetName, const CopyProgress &onChunk = {});

// Copies `source` to `target` through a temporary file beside `target` (fsynced, mode
// `permissions`) and a rename that never replaces, then syncs the folder: the copy is whole or
// absent, and nothing at `target` (a file, or a link put there meanwhile) is overwritten or
// followed. A failure or a cancel removes the temporary file.
std::expected<void, CopyError> copyNoReplace(const QString &source, const QString &target,
                                             const CopyProgress &onChunk = {},
                                             mode_t permissions = 0600);

// Writes every byte, retrying short writes and EINTR. False with errno set on failure.
bool writeAll(int fd, QByteArrayView bytes);

// The system's text for an errno value ("No such file or directory"); with `what`, "what: text".
QString errnoText(int error);
QString errnoText(const QString &what, int error);

// Renames `from` to `to` only when nothing (not even a dangling link) is at `to`, atomically:
// renameat2(RENAME_NOREPLACE), or on a file system without it link() then unlink() of the old
// name, which refuses an existing name just as well. std::errc::file_exists when `to` is taken.
std::expected<void, std::errc> renameNoReplace(const QString &from, const QString &to);

// The process's file-creation mask, read without changing it (umask(2) would change it for a
// moment under every other thread): from an unnamed temporary file made with mode 0777, else from
// /proc/self/status. 022 when neither works.
mode_t currentUmask();

}  // namespace FileUtilities
}  // namespace vesk
