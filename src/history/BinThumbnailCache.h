#pragma once

#include <QImage>
#include <QObject>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <unordered_map>
#include <vector>

#include "history/BinItem.h"

namespace vesk {

// The history grid's small thumbnails: the rows on screen and a margin, decoded on a worker into a
// cache of bounded size, the least recently drawn going first. Items never keep a copy, so a large
// history costs only the cache. Called on the GUI thread; the worker only decodes files and hands
// its results back through MainThread::run. The destructor stops and joins the worker.
class BinThumbnailCache : public QObject {
  Q_OBJECT
 public:
  static constexpr std::size_t kDefaultCapacity = 300;

  explicit BinThumbnailCache(std::size_t capacity = kDefaultCapacity, QObject *parent = nullptr);
  ~BinThumbnailCache() override;

  // The item's thumbnail when cached (now the most recently used); null otherwise.
  QImage lookup(const BinItem &item);
  // Decodes these items next, in this order, in place of what was asked before and not yet done;
  // cached ones and those past the capacity are skipped.
  void request(const std::vector<BinItem::Ptr> &items);
  // Forgets every thumbnail and every request (the window closed).
  void clear();
  std::size_t size() const { return mEntries.size(); }
  std::size_t capacity() const { return mCapacity; }
  // Thumbnails decoded on the worker so far (for the benchmarks).
  std::size_t decodedCount() const { return mDecoded; }

 Q_SIGNALS:
  // New thumbnails are in the cache.
  void thumbnailsLoaded();

 private:
  struct Entry {
    std::weak_ptr<BinItem> item;
    QImage image;
    std::list<const BinItem *>::iterator use;
  };
  struct Result {
    std::weak_ptr<BinItem> item;
    QImage image;
  };
  void work(std::stop_token stop);
  void deliver();
  void insert(const BinItem::Ptr &item, QImage image);

  const std::size_t mCapacity;
  std::unordered_map<const BinItem *, Entry> mEntries;  // GUI thread
  std::list<const BinItem *> mUse;                      // most recent first
  std::size_t mDecoded = 0;

  std::mutex mMutex;  // guards the queue, the results and the delivery flag
  std::condition_variable_any mWake;
  std::deque<std::weak_ptr<BinItem>> mQueue;
  std::vector<Result> mResults;
  bool mDeliveryPending = false;
  std::jthread mWorker;  // last: stopped and joined before the rest goes
};

}  // namespace vesk
