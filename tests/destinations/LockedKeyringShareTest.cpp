// A keyring nobody unlocked (a Secret Service running, no prompter) on the share road of every
// destination that keeps a password in it: each asks for the password, as with none stored, rather
// than failing with "Keychain Error".

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QUuid>
#include <functional>

#include "destinations/evernote/EvernoteProfile.h"
#include "destinations/evernote/EvernoteShareHandler.h"
#include "destinations/ftp/FTPProfile.h"
#include "destinations/ftp/FTPShareHandler.h"
#include "destinations/hostora/HostoraProfile.h"
#include "destinations/hostora/HostoraShareHandler2.h"
#include "sharing/PasswordKeeper.h"
#include "support/ChildProcess.h"
#include "support/ModalDialogs.h"
#include "support/PrivateKeyring.h"
#include "support/destinations/FakeEvernoteService.h"
#include "support/destinations/HostoraDestinationTestBed.h"
#include "support/sharing/ShareHandlerHarness.h"

namespace vesk {
namespace {

// The test starts itself again in a child process that has a private keyring. The parent checks
// only the child's exit status, and the shares run only in the child.
TEST(LockedKeyringShare, EveryDestinationAsksForTheStoredPassword) {
  if (!test::isChildRun()) {
    EXPECT_EQ(test::runCurrentTestOnPrivateKeyring(), 0);
    return;
  }
  test::HostoraDestinationTestBed hosting;
  test::FakeEvernoteService evernote;
  evernote.installUserDefaults();
  test::ShareHandlerHarness harness;
  // A random eight-character suffix keeps this run's user name apart from other runs.
  const QString user = "ann-" + QUuid::createUuid().toString(QUuid::Id128).left(8);

  // Each destination's account, its password stored in the keyring before it is locked.
  auto hostoraProfile = test::HostoraDestinationTestBed::profile(user + "@example.com");
  hostoraProfile->setStorePasswordInKeychain(true);
  hosting.savePassword(hostoraProfile->userEmailAddress(), test::kPassword);

  auto ftpProfile = std::make_shared<FTPProfile>();
  ftpProfile->setFtpType(FTPProfile::Type::FTP);
  ftpProfile->setHost(QStringLiteral("127.0.0.1"));
  ftpProfile->setUserName(user);
  ftpProfile->setStorePasswordInKeychain(true);
  // The FTP password is stored under the profile's keychain host and the FTP share type.
  ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain("pw", ftpProfile->keychainHost(), user,
                                                     FTPProfile::kKeychainShareType));

  auto evernoteProfile =
      std::static_pointer_cast<EvernoteProfile>(EvernoteProfile::defaultProfile());
  evernoteProfile->setUserName(user);
  evernoteProfile->setShouldStorePasswordInKeychain(true);
  // The Evernote password is stored with an empty host and the profile class's display name as its
  // type.
  ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain(
      "pw", {}, user, EvernoteProfile::staticProfileClass().profileName));

  // The keyring is locked only after all three passwords are stored, so each share meets a locked
  // keyring that still holds its password.
  ASSERT_TRUE(test::lockKeyring());

  // Every window asking for the password is cancelled: the share then ends as a cancelled sign-in.
  int asked = 0;
  HostoraShareHandler2 hostora;
  // Returning nullopt stands for the user cancelling the sign-in window.
  hostora.setSignInPrompt([&](const QString &, bool) -> std::optional<QVariantMap> {
    ++asked;
    return std::nullopt;
  });
  FTPShareHandler ftp([&](const FTPLoginInformation &) -> std::optional<FTPLoginInformation> {
    ++asked;
    return std::nullopt;
  });
  EvernoteShareHandler evernoteHandler;
  // Arms an answer for the next modal window named YouTubeLogin. It is set up again before each
  // share, through prepare, and clicks that window's cancel button.
  const auto cancelEvernoteWindow = [&] {
    test::answerNextModal(
        [&](QWidget *window) {
          ++asked;
          window->findChild<QPushButton *>("cancel")->click();
        },
        "YouTubeLogin");
  };
  const struct {
    const char *name;
    ShareHandlerBase &handler;
    Profile::Ptr profile;
    std::function<void()> prepare;
  } destinations[] = {
      {"Hostora", hostora, hostoraProfile, {}},
      {"FTP", ftp, ftpProfile, {}},
      {"Evernote", evernoteHandler, evernoteProfile, cancelEvernoteWindow},
  };
  for (const auto &d : destinations) {
    SCOPED_TRACE(d.name);
    // asked is reset per destination, so each destination must ask exactly once on its own.
    asked = 0;
    if (d.prepare) d.prepare();
    const test::ShareOutcome outcome = harness.share(
        d.handler, test::ShareHandlerHarness::capture("locked", harness.sourcePng()), d.profile);
    EXPECT_EQ(asked, 1) << "the password was not asked for";
    EXPECT_FALSE(outcome.succeeded);
    // The failure must be a cancelled sign-in, never a keychain error, either in its kind or in
    // the title shown.
    EXPECT_NE(outcome.shareError.kind, ShareError::Kind::Keychain);
    EXPECT_NE(outcome.error.value("errorTitle").toString(), "Keychain Error");
  }
}

}  // namespace
}  // namespace vesk
