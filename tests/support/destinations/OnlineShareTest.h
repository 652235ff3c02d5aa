#pragma once

// The fixture of the tables run over OnlineDestinations in this process: a home of its own, the
// network up, each share on a share thread as the share manager runs it.

#include <gtest/gtest.h>

#include <memory>

#include "platform/UserDefaults.h"
#include "sharing/ReachabilityChecker.h"
#include "support/TempHome.h"
#include "support/destinations/HostoraDestinationTestBed.h"
#include "support/destinations/OnlineDestinations.h"
#include "support/sharing/ShareHandlerHarness.h"

namespace vesk::test {

class OnlineShareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)UserDefaults::standard();
    ReachabilityChecker::setShared(network);
    harness.onShareThread = true;
  }
  void TearDown() override { ReachabilityChecker::setShared(nullptr); }

  // A capture of the kind `destination` takes (a movie or a picture).
  CaptureInfo::Ptr capture(const OnlineDestination &destination, const QString &title) {
    return ShareHandlerHarness::capture(
        title, destination.sharesMovies() ? harness.sourceMp4() : harness.sourcePng());
  }

  TempHome home;
  std::shared_ptr<SwitchableReachability> network = std::make_shared<SwitchableReachability>();
  ShareHandlerHarness harness;
};

}  // namespace vesk::test
