/*
 * Keeps a bounded, least-recently-used cache of small thumbnails that a single worker thread
 * decodes. The GUI thread calls request, which replaces the worker's queue under the mutex. The
 * worker decodes each item that still exists and adds the image to the results, posting at most
 * one pending delivery to the main thread. deliver then moves the results into the map on the GUI
 * thread and emits thumbnailsLoaded. Entries are keyed by item address and hold a weak reference,
 * so a reused address is caught; mUse orders those addresses with the most recent first.
 */
#include "history/BinThumbnailCache.h"

#include <QPointer>

#include "platform/MainThread.h"

namespace vesk {

BinThumbnailCache::BinThumbnailCache(std::size_t capacity, QObject *parent)
    : QObject(parent), mCapacity(std::max<std::size_t>(capacity, 1)) {
  mWorker = std::jthread([this](std::stop_token stop) { work(stop); });
}

BinThumbnailCache::~BinThumbnailCache() {
  mWorker.request_stop();
  mWake.notify_all();
  if (mWorker.joinable()) mWorker.join();
}

QImage BinThumbnailCache::lookup(const BinItem &item) {
  const auto it = mEntries.find(&item);
  if (it == mEntries.end()) return {};
  // The address now belongs to another item, so the stale entry and its place in mUse are dropped
  // together.
  if (it->second.item.expired()) {  // an item gone whose address came back
    mUse.erase(it->second.use);
    mEntries.erase(it);
    return {};
  }
  mUse.splice(mUse.begin(), mUse, it->second.use);
  return it->second.image;
}

void BinThumbnailCache::request(const std::vector<BinItem::Ptr> &items) {
  std::deque<std::weak_ptr<BinItem>> queue;
  for (const BinItem::Ptr &item : items) {
    // Decodes past the capacity would evict the first ones; with 300 slots and 400 uncached items,
    // only the first 300 are queued.
    if (queue.size() >= mCapacity) break;
    if (item && !mEntries.contains(item.get())) queue.push_back(item);
  }
  {
    std::lock_guard lock(mMutex);
    mQueue = std::move(queue);
  }
  mWake.notify_all();
}

void BinThumbnailCache::clear() {
  {
    std::lock_guard lock(mMutex);
    mQueue.clear();
    mResults.clear();
  }
  mEntries.clear();
  mUse.clear();
}

void BinThumbnailCache::work(std::stop_token stop) {
  for (;;) {
    BinItem::Ptr item;
    {
      std::unique_lock lock(mMutex);
      // After a stop, the wait still returns true while items are queued, and returns false once
      // the queue is empty, which ends the thread.
      if (!mWake.wait(lock, stop, [this] { return !mQueue.empty(); })) return;
      item = mQueue.front().lock();
      mQueue.pop_front();
    }
    if (!item) continue;
    // The small thumbnail file; when it is missing or unreadable the item makes it again, and the
    // copy it then keeps is let go at once.
    QImage image(item->smallThumbnailPath());
    if (image.isNull()) {
      image = item->smallThumbnail();
      item->unloadSmallThumbnail();
    }
    if (image.isNull()) continue;
    std::lock_guard lock(mMutex);
    mResults.push_back({item, std::move(image)});
    // Only one delivery is queued per batch; the QPointer skips it if the cache was destroyed
    // before it ran.
    if (!mDeliveryPending) {
      mDeliveryPending = true;
      MainThread::run([self = QPointer<BinThumbnailCache>(this)] {
        if (self) self->deliver();
      });
    }
  }
}

void BinThumbnailCache::deliver() {
  std::vector<Result> results;
  {
    std::lock_guard lock(mMutex);
    results.swap(mResults);
    mDeliveryPending = false;
  }
  bool any = false;
  for (Result &result : results) {
    if (BinItem::Ptr item = result.item.lock()) {
      insert(item, std::move(result.image));
      any = true;
    }
  }
  if (any) Q_EMIT thumbnailsLoaded();
}

void BinThumbnailCache::insert(const BinItem::Ptr &item, QImage image) {
  ++mDecoded;
  // Dropping the old entry first keeps mUse and mEntries one to one.
  if (const auto it = mEntries.find(item.get()); it != mEntries.end()) {
    mUse.erase(it->second.use);
    mEntries.erase(it);
  }
  mUse.push_front(item.get());
  mEntries.emplace(item.get(), Entry{item, std::move(image), mUse.begin()});
  while (mEntries.size() > mCapacity) {
    mEntries.erase(mUse.back());
    mUse.pop_back();
  }
}

}  // namespace vesk
