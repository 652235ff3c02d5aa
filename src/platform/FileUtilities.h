#pragma once

#include <QByteArrayView>
#include <QString>

#include <expected>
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
