#include "platform/NotificationCenter.h"

#include "platform/MainThread.h"

#include <algorithm>
#include <atomic>

namespace vesk {

struct NotificationCenter::Entry {
  Token token = 0;
  QString name;
  Observer observer;
  const void *object = nullptr;
  const void *owner = nullptr;
  Delivery delivery = Delivery::PostingThread;
  // Set under the centre's lock; a post that already copied this entry checks it before calling.
  std::atomic<bool> removed = false;
};

NotificationCenter &NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString &name, Observer observer,
                                                          const void *object, const void *owner,
                                                          Delivery delivery) {
  auto entry = std::make_shared<Entry>();
  entry->name = name;
  entry->observer = std::move(observer);
  entry->object = object;
  entry->owner = owner;
  entry->delivery = delivery;
  std::lock_guard lock(mMutex);
  entry->token = mNextToken++;
  mEntries.push_back(entry);
  return entry->token;
}

void NotificationCenter::removeObserver(Token token) {
  std::lock_guard lock(mMutex);
  std::erase_if(mEntries, [token](const std::shared_ptr<Entry> &entry) {
    if (entry->token != token) {
      return false;
    }
    entry->removed = true;
    return true;
  });
}

void NotificationCenter::removeOwner(const void *owner) {
  if (owner == nullptr) {
    return;   // observers added without an owner are removed by token only
  }
  std::lock_guard lock(mMutex);
  std::erase_if(mEntries, [owner](const std::shared_ptr<Entry> &entry) {
    if (entry->owner != owner) {
      return false;
    }
    entry->removed = true;
    return true;
  });
}

void NotificationCenter::post(const QString &name, const void *object, const QVariantMap &userInfo) {
  post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification &notification) {
  // Observers run without the lock, so they may post, add or remove observers themselves.
  std::vector<std::shared_ptr<Entry>> matching;
  {
    std::lock_guard lock(mMutex);
    for (const auto &entry : mEntries) {
      if (entry->name == notification.name && (entry->object == nullptr || entry->object == notification.object)) {
        matching.push_back(entry);
      }
    }
  }
  const bool onMainThread = MainThread::isMainThread();
  for (const auto &entry : matching) {
    if (entry->removed) {
      continue;
    }
    if (entry->delivery == Delivery::PostingThread || onMainThread) {
      entry->observer(notification);
      continue;
    }
    // Checked again on the GUI thread: a removal made there before this call runs stops it.
    MainThread::run([entry, notification] {
      if (!entry->removed) {
        entry->observer(notification);
      }
    });
  }
}

}  // namespace vesk
