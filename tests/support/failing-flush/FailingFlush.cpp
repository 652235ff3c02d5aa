// Preloaded into the program under test (LD_PRELOAD), a disk that fails the flush: fsync() and
// fdatasync() of a file whose name ends in $VESK_TEST_FLUSH_FAILS_FOR fail with the errno
// $VESK_TEST_FLUSH_ERRNO (EIO when unset), as a network or loop-mounted volume or a failing device
// reports a write it could not complete. What was written stays readable, as it does there until
// the pages are dropped. Every other file is flushed as always.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using SyncCall = int (*)(int);

bool flushFails(int fd) {
  const char *suffix = std::getenv("VESK_TEST_FLUSH_FAILS_FOR");
  if (suffix == nullptr || *suffix == '\0') return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = ::readlink(link, path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  const std::size_t suffixLength = std::strlen(suffix);
  return std::size_t(length) >= suffixLength &&
         std::strcmp(path + length - suffixLength, suffix) == 0;
}

int failedFlush() {
  const char *error = std::getenv("VESK_TEST_FLUSH_ERRNO");
  errno = error != nullptr ? std::atoi(error) : EIO;
  return -1;
}

int flushOrFail(const char *name, int fd) {
  if (flushFails(fd)) return failedFlush();
  const auto next = reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, name));
  if (next == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return next(fd);
}

}  // namespace

extern "C" int fsync(int fd) { return flushOrFail("fsync", fd); }
extern "C" int fdatasync(int fd) { return flushOrFail("fdatasync", fd); }
