#include "platform/DiskFlusher.h"

#include "platform/FileUtilities.h"
#include "platform/PlatformLog.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vesk {

namespace {

// A file removed since it was queued, or replaced by a link, is no failure: a removed file has
// nothing to keep, and a link was not written here. Never blocking: a pipe put in the file's place
// must not hold up the flushes behind it, nor the end of the program.
void flush(const QString &path) {
  const QByteArray native = QFile::encodeName(path);
  const FileDescriptor file(
      ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!file && (errno == ENOENT || errno == ELOOP)) return;
  if (!file || ::fsync(file.get()) != 0) {
    const int error = errno;
    PlatformLog::report(PlatformLog::Topic::Error, QStringLiteral("Could not flush to the disk: %1")
                                                       .arg(FileUtilities::errnoText(path, error)));
    return;
  }
  FileUtilities::syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
}

}  // namespace

DiskFlusher &DiskFlusher::shared() {
  // Never destroyed: a worker may still write settings while exit() (the toolkit's, when the X
  // connection breaks) runs the static destructors. The program's end waits with
  // waitUntilFlushed().
  static DiskFlusher *const flusher = new DiskFlusher;
  return *flusher;
}

DiskFlusher::DiskFlusher() : mThread([this](std::stop_token stop) { run(stop); }) {}

// The thread, stopped and joined first, empties the queue before it ends.
DiskFlusher::~DiskFlusher() = default;

void DiskFlusher::flushLater(const QString &path) {
  {
    std::lock_guard lock(mMutex);
    if (mQueued.contains(path)) return;
    mQueued.append(path);
  }
  mChanged.notify_all();
}

void DiskFlusher::waitUntilFlushed() {
  std::unique_lock lock(mMutex);
  mChanged.wait(lock, [this] { return mQueued.isEmpty() && !mFlushing; });
}

void DiskFlusher::run(std::stop_token stop) {
  std::unique_lock lock(mMutex);
  for (;;) {
    // Once asked to stop, the wait no longer blocks: the queue is emptied, then the thread ends.
    mChanged.wait(lock, stop, [this] { return !mQueued.isEmpty(); });
    if (mQueued.isEmpty()) return;
    const QString path = mQueued.takeFirst();
    mFlushing = true;
    lock.unlock();
    flush(path);
    lock.lock();
    mFlushing = false;
    mChanged.notify_all();
  }
}

}  // namespace vesk
