// Preloaded into the program under test (LD_PRELOAD), a disk that fails the program in the ways a
// network or loop-mounted volume or a failing device does, each only where the environment asks:
//  - the flush: fsync() and fdatasync() of a file whose name ends in $VESK_TEST_FLUSH_FAILS_FOR
//    fail with the errno $VESK_TEST_FLUSH_ERRNO (EIO when unset), a write it could not complete.
//    What was written stays readable, as it does there until the pages are dropped;
//  - the rename: rename(), renameat() and renameat2() of a file whose path ends in
//    $VESK_TEST_RENAME_FAILS_FOR fail with the errno $VESK_TEST_RENAME_ERRNO (EIO when unset), as a
//    directory that cannot grow (ENOSPC) or a failing device does; the file stays where it was;
//  - the free space: statvfs() of a path ending in $VESK_TEST_FREE_BYTES_FOR reports
//    $VESK_TEST_FREE_BYTES bytes available, a disk nearly full.
// Everything else goes to the C library as always.
#include <dlfcn.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool endsWith(const char *text, const char *suffixVariable) {
  const char *suffix = std::getenv(suffixVariable);
  if (text == nullptr || suffix == nullptr || *suffix == '\0') return false;
  const std::size_t length = std::strlen(text);
  const std::size_t suffixLength = std::strlen(suffix);
  return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

bool flushFails(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = ::readlink(link, path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  return endsWith(path, "VESK_TEST_FLUSH_FAILS_FOR");
}

int failWith(const char *errnoVariable) {
  const char *error = std::getenv(errnoVariable);
  errno = error != nullptr ? std::atoi(error) : EIO;
  return -1;
}

template <typename Call>
Call next(const char *name) {
  return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

int flushOrFail(const char *name, int fd) {
  if (flushFails(fd)) return failWith("VESK_TEST_FLUSH_ERRNO");
  const auto sync = next<int (*)(int)>(name);
  if (sync == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return sync(fd);
}

template <typename Buffer>
int freeSpaceOf(const char *name, const char *path, Buffer *buffer) {
  const auto stat = next<int (*)(const char *, Buffer *)>(name);
  if (stat == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  const int result = stat(path, buffer);
  if (result == 0 && endsWith(path, "VESK_TEST_FREE_BYTES_FOR")) {
    const char *bytes = std::getenv("VESK_TEST_FREE_BYTES");
    const unsigned long long available = bytes != nullptr ? std::strtoull(bytes, nullptr, 10) : 0;
    buffer->f_bavail = buffer->f_frsize > 0 ? available / buffer->f_frsize : 0;
  }
  return result;
}

}  // namespace

extern "C" int fsync(int fd) { return flushOrFail("fsync", fd); }
extern "C" int fdatasync(int fd) { return flushOrFail("fdatasync", fd); }

extern "C" int rename(const char *from, const char *to) noexcept {
  if (endsWith(from, "VESK_TEST_RENAME_FAILS_FOR")) return failWith("VESK_TEST_RENAME_ERRNO");
  const auto call = next<int (*)(const char *, const char *)>("rename");
  return call != nullptr ? call(from, to) : (errno = ENOSYS, -1);
}

extern "C" int renameat(int fromFolder, const char *from, int toFolder, const char *to) noexcept {
  if (endsWith(from, "VESK_TEST_RENAME_FAILS_FOR")) return failWith("VESK_TEST_RENAME_ERRNO");
  const auto call = next<int (*)(int, const char *, int, const char *)>("renameat");
  return call != nullptr ? call(fromFolder, from, toFolder, to) : (errno = ENOSYS, -1);
}

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                         unsigned int flags) noexcept {
  if (endsWith(from, "VESK_TEST_RENAME_FAILS_FOR")) return failWith("VESK_TEST_RENAME_ERRNO");
  const auto call = next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
  return call != nullptr ? call(fromFolder, from, toFolder, to, flags) : (errno = ENOSYS, -1);
}

extern "C" int statvfs(const char *path, struct statvfs *buffer) noexcept {
  return freeSpaceOf("statvfs", path, buffer);
}
extern "C" int statvfs64(const char *path, struct statvfs64 *buffer) noexcept {
  return freeSpaceOf("statvfs64", path, buffer);
}
