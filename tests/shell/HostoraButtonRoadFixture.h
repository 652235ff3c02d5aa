#pragma once

// The road tests of the default Hostora button: a controller as ControllerRoadTest's, on a later
// start whose default account is alice's at the loopback fake of the service.

#include <QClipboard>
#include <QGuiApplication>

#include "ControllerRoadFixture.h"
#include "destinations/hostora/HostoraProfile.h"
#include "support/destinations/HostoraDestinationTestBed.h"
#include "support/destinations/HostoraRoadSupport.h"

namespace vesk::test {

// The default Hostora button of a later start, alice being the default account. The test bed's
// home is the one the program's own settings, history and buttons live in; the fixture's
// `defaults` stay in the first home, as the controller is handed them.
class HostoraButtonRoadTest : public ControllerRoadTest {
 protected:
  void SetUp() override {
    makeAliceTheDefaultAccount(t);
    ControllerRoadTest::SetUp();
    if (HasFatalFailure()) return;
    hostora = defaultHostoraButton(controller->profileManager());
    ASSERT_TRUE(hostora.profile) << "the default buttons have a Hostora button";
    ASSERT_EQ(hostora.profile->userEmailAddress(), kEmail);
    QGuiApplication::clipboard()->clear();
  }

  HostoraDestinationTestBed t;
  HostoraButton hostora;
};

}  // namespace vesk::test
