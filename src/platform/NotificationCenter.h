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
  const void *object = nullptr;   // the poster, compared by identity only (never dereferenced)
  QVariantMap userInfo;
};

// Named notifications. Thread-safe; an observer may add or remove observers (itself included)
// while a post is running.
//
// Each observer says where it is called:
//  - Delivery::PostingThread: synchronously on the thread that posts, before post() returns.
//    Removal does not wait for a call already running on another thread (waiting could deadlock
//    against a worker that waits for the GUI thread): the owner of such an observer stops the
//    threads that post to it before it is destroyed.
//  - Delivery::MainThread: on the GUI thread, always. A post from the GUI thread calls it at once;
//    a post from any other thread hands a copy of the notification to the GUI thread's event loop
//    (MainThread::run) and returns without waiting, so a share thread is never blocked by, and
//    never runs, a GUI observer. Notifications from one posting thread arrive in the order they
//    were posted. Once removeObserver()/removeOwner() has returned on the GUI thread the observer
//    is never called again, not even for notifications queued before the removal, so a widget may
//    remove its observers in its destructor and go. Needs a QCoreApplication (without one the
//    hand-over is dropped with a warning).
class NotificationCenter {
 public:
  using Observer = std::function<void(const Notification &)>;
  using Token = std::uint64_t;

  enum class Delivery { PostingThread, MainThread };

  static NotificationCenter &defaultCenter();

  // `object` filters by poster (nullptr: any poster). `owner` groups observers for removeOwner().
  Token addObserver(const QString &name, Observer observer, const void *object = nullptr,
                    const void *owner = nullptr, Delivery delivery = Delivery::PostingThread);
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
