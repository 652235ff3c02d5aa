#include "platform/TerminationSignals.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

using namespace vesk;

namespace {

// The handler in force for `signalNumber`.
void (*handlerOf(int signalNumber))(int) {
  struct sigaction current {};
  ::sigaction(signalNumber, nullptr, &current);
  return current.sa_handler;
}

TEST(TerminationSignals, EachSignalArrivesOnTheEventLoopInsteadOfEndingTheProcess) {
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    const auto before = handlerOf(signalNumber);
    {
      TerminationSignals signals;
      ASSERT_TRUE(signals.install());
      QSignalSpy requested(&signals, &TerminationSignals::terminationRequested);
      ASSERT_EQ(::raise(signalNumber), 0);   // would end the test program without the handler
      test::waitUntil([&] { return !requested.isEmpty(); }, 10'000);
      ASSERT_EQ(requested.count(), 1);
      EXPECT_EQ(requested.first().at(0).toInt(), signalNumber);
      // Handled once: a second signal would take its default action and end a hung shut-down.
      EXPECT_EQ(handlerOf(signalNumber), SIG_DFL);
    }
    EXPECT_EQ(handlerOf(signalNumber), before);   // put back when the watcher goes
  }
}

TEST(TerminationSignals, OnlyOneWatcherAtATime) {
  TerminationSignals first;
  ASSERT_TRUE(first.install());
  TerminationSignals second;
  EXPECT_FALSE(second.install());
}

}  // namespace
