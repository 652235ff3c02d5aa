#include "platform/MainThread.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace vesk;

namespace {

using test::waitUntil;

TEST(MainThread, OnTheGuiThreadTheCallRunsAtOnce) {
  ASSERT_TRUE(MainThread::isMainThread());
  for (MainThread::Wait wait : {MainThread::Wait::No, MainThread::Wait::Yes}) {
    bool ran = false;
    MainThread::run([&] { ran = true; }, wait);
    EXPECT_TRUE(ran);   // no event-loop turn was needed, and Wait::Yes did not deadlock
  }
}

TEST(MainThread, AWorkerWaitsUntilTheGuiThreadHasRunTheCall) {
  QThread *const gui = QThread::currentThread();
  std::atomic<bool> workerFinished = false;
  std::atomic<bool> ranOnGui = false;
  std::atomic<bool> doneBeforeReturn = false;
  std::atomic<bool> workerSawMainThread = true;
  std::atomic<bool> done = false;
  std::jthread worker([&] {
    workerSawMainThread = MainThread::isMainThread();
    MainThread::run(
        [&] {
          ranOnGui = QThread::currentThread() == gui;
          done = true;
        },
        MainThread::Wait::Yes);
    doneBeforeReturn = done.load();
    workerFinished = true;
  });
  ASSERT_TRUE(waitUntil([&] { return workerFinished.load(); }));
  EXPECT_FALSE(workerSawMainThread.load());
  EXPECT_TRUE(ranOnGui.load());
  EXPECT_TRUE(doneBeforeReturn.load());
}

TEST(MainThread, AWorkerThatDoesNotWaitHandsTheCallOver) {
  QThread *const gui = QThread::currentThread();
  std::atomic<bool> ran = false;
  std::atomic<bool> ranOnGui = false;
  std::jthread([&] {
    MainThread::run([&] {
      ranOnGui = QThread::currentThread() == gui;
      ran = true;
    });
  }).join();
  EXPECT_FALSE(ran.load());   // the GUI thread has not turned its event loop yet
  ASSERT_TRUE(waitUntil([&] { return ran.load(); }));
  EXPECT_TRUE(ranOnGui.load());
}

}  // namespace
