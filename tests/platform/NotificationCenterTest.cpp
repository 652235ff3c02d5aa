/*
 * Tests NotificationCenter, which calls observers registered under a name. An observer can be
 * limited to one poster, grouped under an owner for bulk removal, and delivered either on the
 * posting thread or queued to the GUI thread. Posts call matching observers in registration order.
 * An observer removed during a post is skipped for the rest of that post, and one added during a
 * post first runs on the next post. Observers run without the centre's lock held, so they can post
 * or register again. Queued GUI-thread calls keep posting order and are dropped once their
 * observer is removed.
 */
#include "platform/NotificationCenter.h"

#include "platform/MainThread.h"
#include "support/Wait.h"

#include <QCoreApplication>

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace vesk;

namespace {

TEST(NotificationCenter, DeliversByNameAndPosterWithUserInfo) {
  NotificationCenter center;
  int poster = 0;
  int otherPoster = 0;
  QStringList seen;
  // No poster is given, so this observer sees posts from any poster.
  center.addObserver("SHShareUpdateProgress", [&](const Notification &n) {
    seen << QStringLiteral("any:%1").arg(n.userInfo.value("progress").toDouble());
  });
  center.addObserver(
      "SHShareUpdateProgress", [&](const Notification &n) { seen << (n.object == &poster ? "mine" : "wrong"); },
      &poster);
  center.addObserver("SHShareFailed", [&](const Notification &) { seen << "failed"; });

  // Trace: this post reaches the unfiltered observer ("any:0.5") and then the one limited to
  // &poster ("mine"). The next post comes from &otherPoster, so only "any:1" is added. The failure
  // observer never fires.
  center.post("SHShareUpdateProgress", &poster, {{"progress", 0.5}});
  center.post("SHShareUpdateProgress", &otherPoster, {{"progress", 1.0}});
  EXPECT_EQ(seen, (QStringList{"any:0.5", "mine", "any:1"}));
}

TEST(NotificationCenter, AnObserverRemovingItselfIsNotCalledAgain) {
  NotificationCenter center;
  int calls = 0;
  NotificationCenter::Token token = 0;
  // The lambda reads token by reference when it runs, after addObserver has returned and the
  // assignment has happened.
  token = center.addObserver("PrefsAddButton", [&](const Notification &) {
    ++calls;
    center.removeObserver(token);
  });
  center.post("PrefsAddButton");
  center.post("PrefsAddButton");
  EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, AnObserverRemovedDuringAPostIsNotCalledLaterInThatPost) {
  NotificationCenter center;
  QStringList calls;
  NotificationCenter::Token second = 0;
  const int owner = 0;
  center.addObserver("PrefsDeleteButton", [&](const Notification &) {
    calls << "first";
    center.removeObserver(second);
    // The poster argument is nullptr and the owner is &owner, so removeOwner drops the "owned"
    // observer. "last" is still called.
    center.removeOwner(&owner);
  });
  second = center.addObserver("PrefsDeleteButton", [&](const Notification &) { calls << "second"; });
  center.addObserver("PrefsDeleteButton", [&](const Notification &) { calls << "owned"; }, nullptr, &owner);
  center.addObserver("PrefsDeleteButton", [&](const Notification &) { calls << "last"; });
  center.post("PrefsDeleteButton");
  EXPECT_EQ(calls, (QStringList{"first", "last"}));
}

TEST(NotificationCenter, ObserversAddedDuringAPostStartWithTheNextPost) {
  NotificationCenter center;
  int lateCalls = 0;
  bool added = false;
  center.addObserver("ModelUpdated", [&](const Notification &) {
    if (!added) {
      added = true;
      // This observer is added while the first post is delivering. It misses that post and is
      // called from the second post on.
      center.addObserver("ModelUpdated", [&](const Notification &) { ++lateCalls; });
    }
  });
  center.post("ModelUpdated");
  EXPECT_EQ(lateCalls, 0);
  center.post("ModelUpdated");
  EXPECT_EQ(lateCalls, 1);
}

TEST(NotificationCenter, ObserversRunWithoutTheLockHeld) {
  NotificationCenter center;
  QStringList order;
  center.addObserver("GraphicUpdated", [&](const Notification &) {
    order << "outer";
    // The nested post is delivered in full before the outer observer continues, so "inner" follows
    // "outer".
    center.post("ModelUpdated");   // posting from an observer on the same thread
    // Another thread adding an observer needs the centre's lock; holding it here would hang.
    std::thread([&center] { center.addObserver("Other", [](const Notification &) {}); }).join();
  });
  center.addObserver("ModelUpdated", [&](const Notification &) { order << "inner"; });
  center.post("GraphicUpdated");
  EXPECT_EQ(order, (QStringList{"outer", "inner"}));
}

// Eight threads each post 500 times with their own thread id in userInfo, so exactly 4000
// deliveries are expected, each on its poster's thread. The churn observers do nothing, so they
// add no counts.
TEST(NotificationCenter, PostsFromManyThreadsAreDeliveredOnThePostingThread) {
  NotificationCenter center;
  std::atomic<int> delivered = 0;
  std::atomic<int> onWrongThread = 0;
  center.addObserver("SHShareUpdateProgress", [&](const Notification &n) {
    const auto expected = n.userInfo.value("thread").value<quintptr>();
    if (expected != reinterpret_cast<quintptr>(QThread::currentThreadId())) {
      ++onWrongThread;
    }
    ++delivered;
  });
  constexpr int kThreads = 8;
  constexpr int kPostsEach = 500;
  std::atomic<bool> stop = false;
  {
    // Observers come and go on another thread while the posts run.
    std::jthread churn([&] {
      while (!stop) {
        const auto token = center.addObserver("SHShareUpdateProgress", [](const Notification &) {});
        center.removeObserver(token);
      }
    });
    std::vector<std::jthread> posters;
    for (int t = 0; t < kThreads; ++t) {
      posters.emplace_back([&] {
        const QVariantMap info{{"thread", QVariant::fromValue(reinterpret_cast<quintptr>(QThread::currentThreadId()))}};
        for (int i = 0; i < kPostsEach; ++i) {
          center.post("SHShareUpdateProgress", nullptr, info);
        }
      });
    }
    // Clearing the vector joins every poster before the churn thread is told to stop. The churn
    // thread is then joined as the scope ends.
    posters.clear();
    stop = true;
  }
  EXPECT_EQ(delivered.load(), kThreads * kPostsEach);
  EXPECT_EQ(onWrongThread.load(), 0);
}

using test::waitUntil;

TEST(NotificationCenter, MainThreadObserversRunOnTheGuiThreadInOrderWithoutHoldingThePoster) {
  NotificationCenter center;
  QThread *const gui = QThread::currentThread();
  QList<int> seen;
  std::atomic<int> offGui = 0;
  int postingThreadCalls = 0;
  center.addObserver(
      "SHShareUpdateProgress",
      [&](const Notification &n) {
        if (QThread::currentThread() != gui) ++offGui;
        seen << n.userInfo.value("step").toInt();
      },
      nullptr, nullptr, NotificationCenter::Delivery::MainThread);
  center.addObserver("SHShareUpdateProgress", [&](const Notification &) { ++postingThreadCalls; });

  // The share thread finishes all its posts while the GUI thread is not turning its event loop:
  // nothing it posts waits for the GUI.
  std::jthread([&] {
    for (int step = 1; step <= 50; ++step) {
      center.post("SHShareUpdateProgress", nullptr, {{"step", step}});
    }
  }).join();
  // The posting thread was joined before the GUI thread ran anything, so all 50 direct calls are
  // done and no queued call has run yet.
  EXPECT_EQ(postingThreadCalls, 50);
  EXPECT_TRUE(seen.isEmpty());

  ASSERT_TRUE(waitUntil([&] { return seen.size() == 50; }));
  QList<int> expected;
  for (int step = 1; step <= 50; ++step) expected << step;
  // Queued calls arrive in the order they were posted.
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(offGui.load(), 0);

  // Posted on the GUI thread, the call is made at once.
  center.post("SHShareUpdateProgress", nullptr, {{"step", 51}});
  // The size is checked with no wait, because a GUI-thread observer posted to from the GUI thread
  // is called at once.
  EXPECT_EQ(seen.size(), 51);
}

TEST(NotificationCenter, AMainThreadObserverRemovedOnTheGuiThreadIsNeverCalledAgain) {
  NotificationCenter center;
  const int owner = 0;
  std::atomic<int> calls = 0;
  std::atomic<int> *const counter = &calls;
  // The counter pointer is captured by value, so a call that ran late would still count through
  // it.
  center.addObserver(
      "SHShareCompletedSuccessfully", [counter](const Notification &) { ++*counter; }, nullptr,
      &owner, NotificationCenter::Delivery::MainThread);
  const auto token = center.addObserver(
      "SHShareFailed", [counter](const Notification &) { ++*counter; }, nullptr, nullptr,
      NotificationCenter::Delivery::MainThread);
  std::jthread([&] {
    for (int i = 0; i < 20; ++i) {
      center.post("SHShareCompletedSuccessfully");
      center.post("SHShareFailed");
    }
  }).join();
  // Both observers are removed on the GUI thread while the 40 calls queued by the worker are still
  // pending.
  center.removeOwner(&owner);
  center.removeObserver(token);
  EXPECT_EQ(counter->load(), 0);

  // Every call handed over before the removal is now drained from the event loop, and none runs.
  bool drained = false;
  // This call is queued behind the pending calls, and queued calls keep their order. Once it has
  // run, every earlier queued call has had its turn.
  std::jthread([&] { MainThread::run([&] { drained = true; }); }).join();
  ASSERT_TRUE(waitUntil([&] { return drained; }));
  EXPECT_EQ(counter->load(), 0);
}

}  // namespace
