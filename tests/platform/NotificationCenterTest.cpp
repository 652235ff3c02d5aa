#include "platform/NotificationCenter.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace vesk;

namespace {

TEST(NotificationCenter, DeliversByNameAndPosterWithUserInfo) {
  NotificationCenter center;
  int poster = 0;
  int otherPoster = 0;
  QStringList seen;
  center.addObserver("SHShareUpdateProgress", [&](const Notification &n) {
    seen << QStringLiteral("any:%1").arg(n.userInfo.value("progress").toDouble());
  });
  center.addObserver(
      "SHShareUpdateProgress", [&](const Notification &n) { seen << (n.object == &poster ? "mine" : "wrong"); },
      &poster);
  center.addObserver("SHShareFailed", [&](const Notification &) { seen << "failed"; });

  center.post("SHShareUpdateProgress", &poster, {{"progress", 0.5}});
  center.post("SHShareUpdateProgress", &otherPoster, {{"progress", 1.0}});
  EXPECT_EQ(seen, (QStringList{"any:0.5", "mine", "any:1"}));
}

TEST(NotificationCenter, AnObserverRemovingItselfIsNotCalledAgain) {
  NotificationCenter center;
  int calls = 0;
  NotificationCenter::Token token = 0;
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
    center.post("ModelUpdated");   // posting from an observer on the same thread
    // Another thread adding an observer needs the centre's lock; holding it here would hang.
    std::thread([&center] { center.addObserver("Other", [](const Notification &) {}); }).join();
  });
  center.addObserver("ModelUpdated", [&](const Notification &) { order << "inner"; });
  center.post("GraphicUpdated");
  EXPECT_EQ(order, (QStringList{"outer", "inner"}));
}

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
    posters.clear();
    stop = true;
  }
  EXPECT_EQ(delivered.load(), kThreads * kPostsEach);
  EXPECT_EQ(onWrongThread.load(), 0);
}

TEST(NotificationCenter, DefaultCenterIsOneObject) {
  EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

}  // namespace
