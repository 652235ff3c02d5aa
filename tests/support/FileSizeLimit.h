#pragma once

#include <csignal>
#include <cstdint>
#include <sys/resource.h>

namespace vesk::test {

// Stands in for a disk that fills up, in this process: a write past `bytes` into any file fails
// with EFBIG (SIGXFSZ is ignored meanwhile) as one past the free space fails with ENOSPC. The limit
// and the signal are as they were once it goes; child processes started meanwhile inherit both.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes) : mPreviousHandler(std::signal(SIGXFSZ, SIG_IGN)) {
    mHeld = ::getrlimit(RLIMIT_FSIZE, &mPrevious) == 0;
    rlimit limit = mPrevious;
    limit.rlim_cur = rlim_t(bytes);
    mHeld = mHeld && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    if (mHeld) ::setrlimit(RLIMIT_FSIZE, &mPrevious);
    std::signal(SIGXFSZ, mPreviousHandler);
  }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;

  // False when the limit could not be set.
  bool held() const { return mHeld; }

 private:
  void (*mPreviousHandler)(int);
  rlimit mPrevious{};
  bool mHeld = false;
};

}  // namespace vesk::test
