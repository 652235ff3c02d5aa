#include "platform/MainThread.h"
#include "support/ProgramEnding.h"
#include "support/TableRows.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stop_token>
#include <thread>
#include <vector>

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

// A GUI thread that stops a worker and joins it, serving nothing meanwhile (as a program's ending
// joins its workers): the step the worker handed over and the GUI thread never began is dropped,
// and the join returns.
// Repeated: the stop comes before or after the step is queued, as it happens.
TEST(MainThread, AStopDropsAStepTheGuiThreadHasNotBegun) {
  std::atomic<int> ran = 0;
  for (int round = 0; round < 20; ++round) {
    std::atomic<bool> handingOver = false;
    std::atomic<bool> returned = false;
    std::atomic<bool> ranAnswer = true;
    {
      std::jthread worker([&](std::stop_token stop) {
        handingOver = true;
        ranAnswer = MainThread::runUnlessStopped([&] { ++ran; }, stop);
        returned = true;
      });
      while (!handingOver) std::this_thread::yield();
    }  // the jthread stops and joins the worker here, the GUI thread serving nothing
    EXPECT_TRUE(returned.load());
    EXPECT_FALSE(ranAnswer.load());
  }
  ASSERT_TRUE(test::waitForQueuedCalls());
  EXPECT_EQ(ran.load(), 0) << "a dropped step ran later";
}

// Unstopped, the worker waits until its step has run; a stop that comes while the step runs (here
// from inside it) does not cut it short.
TEST(MainThread, AStepTheGuiThreadHasBegunIsWaitedFor) {
  test::forEachRow({false, true}, [&](bool stopInside) {
    SCOPED_TRACE(stopInside ? "stopped while it runs" : "never stopped");
    std::stop_source source;
    std::atomic<bool> finished = false;
    std::atomic<bool> ranAnswer = false;
    std::atomic<bool> stepEnded = false;
    std::atomic<bool> endedBeforeReturn = false;
    std::jthread worker([&] {
      ranAnswer = MainThread::runUnlessStopped(
          [&] {
            if (stopInside) source.request_stop();
            stepEnded = true;
          },
          source.get_token());
      endedBeforeReturn = stepEnded.load();
      finished = true;
    });
    ASSERT_TRUE(waitUntil([&] { return finished.load(); }));
    EXPECT_TRUE(ranAnswer.load());
    EXPECT_TRUE(endedBeforeReturn.load());
  });
}

// Once the program's ending has begun, no step that asks the user runs, wherever it comes from:
// the workers waiting on one are freed at once, with the GUI thread serving nothing meanwhile (it
// may be joining them); one handed over later is not run either. Steps that ask no one still run,
// as the ending serves the workers it joins. The ending lasts for the process: a child of its own.
TEST(MainThread, OnceTheEndingHasBegunNoStepThatAsksTheUserRuns) {
  if (test::endingTestRanInChild()) return;
  constexpr int kWorkers = 8;
  std::atomic<int> asked = 0;  // steps that asked
  std::atomic<int> answered = 0;
  std::atomic<int> handingOver = 0;
  std::atomic<int> returned = 0;
  const auto ask = [&] {
    if (MainThread::askUser([&] { ++asked; })) ++answered;
    ++returned;
  };
  // Waits for every worker without serving the GUI thread; whatever is left then is served, so a
  // worker that was not freed fails the test instead of hanging it.
  const auto allReturnedUnserved = [&](int workers) {
    bool all = false;
    std::jthread([&] { all = waitUntil([&] { return returned == workers; }, 10000); }).join();
    EXPECT_TRUE(test::waitForQueuedCalls());
    return all;
  };
  {
    std::vector<std::jthread> workers;
    for (int i = 0; i < kWorkers; ++i)
      workers.emplace_back([&] {
        ++handingOver;
        ask();
      });
    // Some have queued their step by now and some have not: the ending comes as it happens.
    while (handingOver < kWorkers) std::this_thread::yield();
    MainThread::beginEnding();
    EXPECT_TRUE(allReturnedUnserved(kWorkers)) << "a worker waited for a step nobody answers";
  }
  EXPECT_TRUE(MainThread::endingHasBegun());

  std::jthread late(ask);
  EXPECT_TRUE(allReturnedUnserved(kWorkers + 1));
  late.join();
  EXPECT_FALSE(MainThread::askUser([&] { ++asked; }));  // on the GUI thread
  EXPECT_EQ(asked.load(), 0);
  EXPECT_EQ(answered.load(), 0);

  std::atomic<bool> served = false;
  std::atomic<bool> handedOver = false;
  std::jthread worker([&] {
    MainThread::run([&] { served = true; }, MainThread::Wait::Yes);
    handedOver = MainThread::runUnlessStopped([] {}, {});
  });
  EXPECT_TRUE(waitUntil([&] { return handedOver.load(); }));
  EXPECT_TRUE(served.load());
}

}  // namespace
