#include "widgets/BackingStoreWarmUp.h"

#include "platform/RuleCheck.h"
#include "platform/UsableCores.h"
#include "platform/X11SegmentPageIn.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <algorithm>

namespace vesk {

namespace {

constexpr qsizetype kPageBytes = 4096;
// Below this (a 1080p window is 8 MB) the faults cost less than starting the workers.
constexpr qsizetype kWarmUpBytes = 4 * 1024 * 1024;
constexpr int kMostWorkers = 4;
// Below this (a 4K window is 33 MB) the server maps the pages in the first flush in a few
// milliseconds, less than the reading ahead costs the GUI thread's requests meanwhile.
constexpr qsizetype kServerReadBytes = 16 * 1024 * 1024;

QImage *storeImage(QBackingStore &store) {
  QPaintDevice *device = store.paintDevice();
  return device != nullptr && device->devType() == QInternal::Image ? static_cast<QImage *>(device)
                                                                    : nullptr;
}

}  // namespace

// The window's showing, seen before the window's own handling of it (and so before its paint).
class BackingStoreWarmUp::ShowingWatch : public QObject {
 public:
  explicit ShowingWatch(BackingStoreWarmUp &warmUp) : mWarmUp(warmUp) {}

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Show && watched == mWarmUp.mWindow && !mWarmUp.mReported->load())
      mWarmUp.shownEarly();
    return false;
  }

 private:
  BackingStoreWarmUp &mWarmUp;
};

BackingStoreWarmUp::BackingStoreWarmUp(QWidget &window) {
  if (!window.isWindow() || window.isVisible()) return;
  window.winId();   // the native window, and with it the backing store
  QBackingStore *store = window.backingStore();
  if (store == nullptr || store->size() == window.size()) return;
  const QImage *old = storeImage(*store);
  const uchar *oldMemory = old != nullptr ? old->constBits() : nullptr;
  auto pageIn = std::make_unique<X11SegmentPageIn>();
  store->resize(window.size());
  pageIn->madeSegment();
  QImage *image = storeImage(*store);
  if (image == nullptr) return;
  const qsizetype bytes = image->sizeInBytes();
  if (bytes < kWarmUpBytes) return;
  // The memory as it is, not a detached copy.
  uchar *memory = const_cast<uchar *>(std::as_const(*image).constBits());
  const int workers = std::clamp(int(usableCores()), 1, kMostWorkers);
  const qsizetype share = (bytes / workers + kPageBytes - 1) / kPageBytes * kPageBytes;
  // A store that kept its memory (large enough still) kept the server's mapping of it too.
  const bool serverReads = bytes >= kServerReadBytes && memory != oldMemory;
  mWindow = &window;
  mReadiedSize = window.size();
  mShowingWatch = std::make_unique<ShowingWatch>(*this);
  window.installEventFilter(mShowingWatch.get());
  mRunning = int((bytes + share - 1) / share) + (serverReads ? 1 : 0);
  for (qsizetype begin = 0; begin < bytes; begin += share) {
    const qsizetype length = std::min(share, bytes - begin);
    // One write a page maps it for writing; the first paint draws the whole window over it.
    mWorkers.emplace_back([this, start = memory + begin, length] {
      for (qsizetype at = 0; at < length; at += kPageBytes) start[at] = 0;
      start[length - 1] = 0;
      workerDone();
    });
  }
  if (!serverReads) return;
  // Meanwhile the X server maps the same pages on its side, which it would do at the first paint.
  mWorkers.emplace_back([this, pageIn = std::move(pageIn), memory, size = image->size(),
                         bytesPerLine = std::size_t(image->bytesPerLine())](std::stop_token stop) {
    // Off X11, or without shared memory, the server maps the pages at the first paint.
    const auto read = pageIn->pageIn(memory, size, bytesPerLine, stop);
    if (!read && read.error().kind == X11SegmentPageIn::Error::Kind::NotFound)
      RuleCheck::broken(QStringLiteral("the X server cannot read a window's drawing memory ahead: "
                                       "it is shared with the server, but %1")
                            .arg(read.error().text));
    workerDone();
  });
}

BackingStoreWarmUp::~BackingStoreWarmUp() {
  for (std::jthread &worker : mWorkers) worker.request_stop();
  for (std::jthread &worker : mWorkers) worker.join();
}

void BackingStoreWarmUp::whenDone(QObject &context, std::function<void()> done) {
  std::lock_guard lock(mMutex);
  mContext = &context;
  mDone = std::move(done);
  if (mRunning == 0) postReport();
}

// On a worker.
void BackingStoreWarmUp::workerDone() {
  std::lock_guard lock(mMutex);
  if (--mRunning > 0 || !mDone) return;
  postReport();
}

void BackingStoreWarmUp::postReport() {
  // Queued even when done already, and touching nothing of the warm-up, which `done` may end.
  QMetaObject::invokeMethod(
      mContext,
      [reported = mReported, window = mWindow, readied = mReadiedSize, done = std::move(mDone)] {
        reported->store(true);
        if (window && readied.isValid() && window->size() != readied)
          RuleCheck::broken(QStringLiteral("a window was resized while its drawing memory was "
                                           "readied: the memory goes unused"));
        if (done) done();
      },
      Qt::QueuedConnection);
  mDone = nullptr;
}

void BackingStoreWarmUp::shownEarly() {
  RuleCheck::broken(QStringLiteral("a window was shown before its drawing memory was ready"));
  // Its paint must not meet the workers' writes, nor its store be resized under them.
  for (std::jthread &worker : mWorkers) worker.request_stop();
  for (std::jthread &worker : mWorkers) worker.join();
  mWorkers.clear();
}

}  // namespace vesk
