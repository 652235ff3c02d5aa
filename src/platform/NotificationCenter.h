#pragma once

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vesk {

struct Notification {
  QString name;
  const void *object = nullptr;   // the poster, compared by identity only
  QVariantMap userInfo;
};

// Named notifications, delivered synchronously on the posting thread. Thread-safe; an observer may
// add or remove observers (itself included) while a post is running. Removal does not wait for a
// call already running on another thread (waiting could deadlock against a worker that waits for
// the GUI thread): an observer's owner stops the threads that post to it before it is destroyed.
class NotificationCenter {
 public:
  using Observer = std::function<void(const Notification &)>;
  using Token = std::uint64_t;

  static NotificationCenter &defaultCenter();

  // `object` filters by poster (nullptr: any poster). `owner` groups observers for removeOwner().
  Token addObserver(const QString &name, Observer observer, const void *object = nullptr,
                    const void *owner = nullptr);
  void removeObserver(Token token);
  void removeOwner(const void *owner);

  void post(const QString &name, const void *object = nullptr, const QVariantMap &userInfo = {});
  void post(const Notification &notification);

 private:
  struct Entry;
  std::mutex mMutex;
  std::vector<std::shared_ptr<Entry>> mEntries;
  Token mNextToken = 1;
};

}  // namespace vesk
