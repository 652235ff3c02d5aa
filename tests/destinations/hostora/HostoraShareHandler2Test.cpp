// The hosting destination's share against the loopback fake of the service: sign-in order,
// folders, upload, link and embed code, re-shares, the folder list and account creation.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

#include "core/DefaultsKeys.h"
#include "core/NotificationNames.h"
#include "destinations/hostoraaccount/HostoraAccount.h"
#include "hosting/MasterHostoraInfo.h"
#include "platform/UserDefaults.h"
#include "sharing/PasswordKeeper.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "support/Wait.h"
#include "HostoraShareHandler2Fixture.h"
#include "support/TableRows.h"

namespace vesk::test {
namespace {

TEST_F(HostoraShareHandler2Test, AFirstShareMakesTheVeskFolderUploadsAndPutsTheLinkOnTheClipboard) {
  // Makes Alice the stored default account; the customization checked below, "Vesk Pro", is the
  // value the comment there gives for the default account's folder.
  UserDefaults::standard().setString(kEmail, OvlUDMasterHRAccount);
  auto profile = signedInProfile();
  profile->setAllowCommenting(true);
  // The profile starts with no user name, so the share has to fetch it from the service before it
  // can look up the folder by that name.
  ASSERT_TRUE(profile->userName().isEmpty());
  auto capture = t.pngCapture();

  const Outcome outcome = share(capture, profile);
  ASSERT_TRUE(outcome.succeeded) << qPrintable(outcome.error.value("errorMessage").toString());
  // The profile's auth code is valid, so the scripted sign-in window is never consulted.
  EXPECT_EQ(signIn.asked, 0);
  // The user name was asked for before the folder was looked up by it.
  EXPECT_EQ(profile->userName(), kUserName);
  const auto vesk = groupsTitled("Vesk");
  ASSERT_EQ(vesk.size(), 1u);
  EXPECT_EQ(vesk[0].description, "Place for sharing Vesk Files");
  EXPECT_EQ(vesk[0].accessLevel, "Hidden");
  EXPECT_EQ(vesk[0].customization, "Vesk Pro");  // the default account's folder
  ASSERT_EQ(vesk[0].mediaSetIds.size(), 1);

  const QString mediaSetId = vesk[0].mediaSetIds[0];
  const auto sets = t.bed.fake.mediaSets();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].title, "My_capture__a_test");
  EXPECT_TRUE(sets[0].commentEnabled);
  EXPECT_TRUE(sets[0].commentVisible);
  // Commenting is on, and it is enabled and visible, but e-mail notice of comments stays off.
  EXPECT_FALSE(sets[0].commentEmail);
  // The fake keeps the uploaded media, and it must match the capture file byte for byte.
  EXPECT_EQ(t.bed.fake.storedBytes(sets[0].defaultMediaId), test::fileBytes(capture->filePath()));

  // The link loses the "www." before the service's host.
  const QString link = QStringLiteral("http://hostora.test/m/") + sets[0].guid;
  EXPECT_EQ(capture->url(), link);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), link);
  // Both the set id and the owning user name are kept on the capture; the re-share test relies on
  // both to decide whether the old link may be reused.
  EXPECT_EQ(capture->profileSpecificInfo(),
            (QVariantMap{{"mediaSetId", mediaSetId}, {"userName", kUserName}}));
  EXPECT_TRUE(capture->isAlreadyShared());

  // 0, 2, the new folder's 4 and 8, then the upload's reports inside 9 to 99.
  ASSERT_GE(outcome.progress.size(), 5u);
  // The first four reports are exact; the size check above guarantees at least one upload report
  // after them.
  EXPECT_EQ(std::vector<float>(outcome.progress.begin(), outcome.progress.begin() + 4),
            (std::vector<float>{0, 2, 4, 8}));
  // Each later report lies in the closed range 9 to 99, so a report of exactly 9 or 99 passes and
  // 100 fails.
  for (std::size_t i = 4; i < outcome.progress.size(); ++i) {
    EXPECT_GE(outcome.progress[i], 9);
    EXPECT_LE(outcome.progress[i], 99);
  }
  t.bed.expectEveryRequestSignedAndClean();
}

TEST_F(HostoraShareHandler2Test, SignInTriesTheCodeThenTheKeyringThenTheWindow) {
  // An account of this test's own: the keyring is shared with the tests running beside it.
  const QString email = test::HostoraDestinationTestBed::uniqueEmail("kim");
  t.bed.fake.addUser("kim", email, kPassword);
  // windowAsked is how often the scripted window should be consulted, and passwordSignIns is how
  // many Hostora.Auth.GetCode requests should reach the fake.
  struct Case {
    const char *name;
    bool validCode;
    std::optional<QString> keyringPassword;
    bool windowAnswers;
    bool succeeds;
    int windowAsked;
    int passwordSignIns;
  };
  // For example, in the row "wrong keyring password, then the window", the code is rejected and
  // the keyring password costs one GetCode that fails. The window is then asked once, its answer
  // signs in, and the share succeeds.
  const Case cases[] = {
      {"valid code", true, std::nullopt, false, true, 0, 0},
      {"keyring password", false, kPassword, false, true, 0, 1},
      {"wrong keyring password, then the window", false, QStringLiteral("wrong one"), true, true, 1, 1},
      {"nothing stored: the window", false, std::nullopt, true, true, 1, 0},
      {"window cancelled", false, std::nullopt, false, false, 1, 0},
  };
  test::forEachRow(cases, [&](const Case &c) {
    // Removes kim's keyring entry before each row, so a password saved by an earlier row cannot
    // sign in for a later one.
    PasswordKeeper::deleteKeychainItemFor(
        PasswordKeeper::generateKeychainIdentifier({}, email, "Hostora"));
    if (c.keyringPassword) t.savePassword(email, *c.keyringPassword);
    // Clears the request log so the GetCode and lookup counts below belong to this row alone.
    t.bed.fake.clearRequests();
    signIn.asked = 0;
    // Resetting the answer makes the window return nullopt, which is a cancelled sign-in, unless
    // this row sets an answer.
    signIn.answer.reset();
    if (c.windowAnswers)
      signIn.answer = QVariantMap{{"authCode", t.bed.fake.authCodeFor("kim")},
                                  {"emailAddress", email},
                                  {"userName", "kim"},
                                  {"storePasswordInKeychain", false}};
    auto profile = test::HostoraDestinationTestBed::profile(email);
    // With the keychain on, the keyring is tried, and the window is asked with useKeychain true
    // (checked below).
    profile->setStorePasswordInKeychain(true);
    // An auth code the fake does not know forces the handler on to the keyring or the window.
    if (c.validCode) profile->setAuthCode(t.bed.fake.authCodeFor("kim"));
    else profile->setAuthCode(QStringLiteral("expired-or-unknown"));

    const Outcome outcome = share(t.pngCapture(), profile);
    EXPECT_EQ(outcome.succeeded, c.succeeds);
    EXPECT_EQ(signIn.asked, c.windowAsked);
    EXPECT_EQ(requestsOf("Hostora.Auth.GetCode"), c.passwordSignIns);
    if (c.windowAsked) {
      EXPECT_EQ(signIn.askedEmail, email);
      EXPECT_TRUE(signIn.askedKeychain);
    }
    if (c.windowAnswers) {
      // The window's storePasswordInKeychain of false replaces the profile's true.
      EXPECT_FALSE(profile->storePasswordInKeychain());  // copied from the window
    }
    if (c.succeeds) {
      // Whichever way it signed in, the folder was looked up by the account's name.
      EXPECT_EQ(profile->userName(), "kim");
      // At least one folder lookup must have happened, and the first must carry kim's name.
      const auto lookups = t.bed.fake.requestsFor("Hostora.MediaGroup.FindByUserAndTitle");
      ASSERT_FALSE(lookups.empty());
      EXPECT_EQ(lookups.front().value("userName"), "kim");
    }
    if (!c.succeeds) {
      // A cancelled window is reported as LoginCancelled, whose dictionary carries error type 8
      // and the "Login Cancelled" title.
      EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::LoginCancelled);
      EXPECT_EQ(outcome.error.value("errorType").toInt(), 8);
      EXPECT_EQ(outcome.error.value("errorTitle").toString(), "Login Cancelled");
    }
  });
}

// A sign-in that comes back without an auth code, or without a user name to be found, is no
// sign-in: the share fails with the general error and nothing is looked up by an empty name.
TEST_F(HostoraShareHandler2Test, ASignInWithoutCodeOrUserNameIsTheGeneralError) {
  const struct {
    const char *name;
    QVariantMap answer;
    bool unknownUser;
  } cases[] = {
      {"no auth code", {{"emailAddress", kEmail}, {"userName", kUserName}}, false},
      {"no user name anywhere",
       {{"authCode", "filled below"}, {"emailAddress", "nobody@example.com"}},
       true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    t.bed.fake.clearRequests();
    QVariantMap answer = c.answer;
    // Swaps the placeholder for a code the fake accepts, so only the missing piece makes the
    // sign-in fail.
    if (answer.contains("authCode")) answer["authCode"] = t.bed.fake.authCodeFor(kUserName);
    signIn.answer = answer;
    // Makes the fake's code check answer with an error, so no user name can be learned for the
    // unknown address.
    if (c.unknownUser)
      t.bed.fake.injectFault({"Hostora.Auth.CheckCode", Kind::ErrorCode, 1, 5, 12});
    auto profile = test::HostoraDestinationTestBed::profile(c.unknownUser ? "nobody@example.com" : kEmail);
    // Tests running beside this one keep the account's password in the one session keyring; only
    // the window's answer may sign in here.
    profile->setStorePasswordInKeychain(false);
    const Outcome outcome = share(t.pngCapture(), profile);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.value("errorTitle").toString(), "Error");
    EXPECT_EQ(outcome.error.value("errorMessage").toString(),
              "An error occurred while sharing.  Your capture was not shared but is in your "
              "History.");
    // Neither a folder lookup nor an upload may follow a sign-in that lacks a code or a name.
    EXPECT_EQ(requestsOf("Hostora.MediaGroup.FindByUserAndTitle"), 0);
    EXPECT_EQ(requestsOf("Hostora.Upload.BeginUpload"), 0);
    // Clears the fault so the next row starts from a fake that answers normally.
    t.bed.fake.clearFaults();
  }
}

// A folder look-up that failed says nothing about the folder, so no second "Vesk" is made.
TEST_F(HostoraShareHandler2Test, AFailedFolderLookupNeverMakesASecondVeskFolder) {
  // A Vesk folder already exists, so a second one made by mistake would show up as two.
  t.bed.fake.addGroup(kUserName, "Vesk");
  const struct {
    const char *name;
    FakeFault fault;
    const char *title;
  } cases[] = {
      {"service error", {"Hostora.MediaGroup.FindByUserAndTitle", Kind::ErrorCode, 1, 1, 99},
       "Error"},
      {"dropped connection", {"Hostora.MediaGroup.FindByUserAndTitle", Kind::Close, 1, 5},
       "Network is unavailable"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    t.bed.fake.injectFault(c.fault);
    const Outcome outcome = share(t.pngCapture(), signedInProfile());
    EXPECT_FALSE(outcome.succeeded);
    // The title depends on the fault: an error code gives the general "Error", and a closed
    // connection gives the network message.
    EXPECT_EQ(outcome.error.value("errorTitle").toString(), c.title);
    EXPECT_EQ(groupsTitled("Vesk").size(), 1u);
    // No create request at all, not merely no second folder in the end.
    EXPECT_EQ(requestsOf("Hostora.MediaGroup.Create"), 0);
    EXPECT_TRUE(t.bed.fake.mediaSets().empty());
    t.bed.fake.clearFaults();
  }
}

TEST_F(HostoraShareHandler2Test, FoldersMyLibraryIsDefaultAndOnlyVeskIsMade) {
  {
    SCOPED_TRACE("My Library");
    // "My Library" is sent to the service's "Default" group, and no group of that title is made.
    const Outcome outcome = share(t.pngCapture(), signedInProfile("My Library"));
    ASSERT_TRUE(outcome.succeeded);
    const auto defaults = groupsTitled("Default");
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(defaults[0].mediaSetIds.size(), 1);
    EXPECT_TRUE(groupsTitled("My Library").empty());
  }
  {
    SCOPED_TRACE("a missing folder of another name");
    // Only "Vesk" is created when it is missing; any other missing title fails with folderNotFound
    // and is left uncreated.
    const Outcome outcome = share(t.pngCapture(), signedInProfile("Holidays"));
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::Destination);
    EXPECT_EQ(outcome.shareError.reason, "folderNotFound");
    EXPECT_EQ(outcome.error.value("errorTitle").toString(), "Hostora folder not found");
    EXPECT_EQ(outcome.error.value("errorMessage").toString(),
              "Vesk could not find your \"Holidays\" folder on Hostora. Your capture is in your "
              "History.");
    EXPECT_TRUE(groupsTitled("Holidays").empty());
  }
  {
    SCOPED_TRACE("an existing folder");
    // Once the folder exists on the service, the same profile shares into it.
    t.bed.fake.addGroup(kUserName, "Holidays");
    EXPECT_TRUE(share(t.pngCapture(), signedInProfile("Holidays")).succeeded);
    EXPECT_EQ(groupsTitled("Holidays").size(), 1u);
    EXPECT_EQ(groupsTitled("Holidays")[0].mediaSetIds.size(), 1);
  }
}

TEST_F(HostoraShareHandler2Test, AReshareReusesTheLinkOnlyForTheSameAccountAndAStillExistingSet) {
  auto capture = t.pngCapture();
  ASSERT_TRUE(share(capture, signedInProfile()).succeeded);
  const QString firstLink = capture->url();
  const QVariantMap firstInfo = capture->profileSpecificInfo();
  // The first share uploaded once; the checks below compare against this count.
  ASSERT_EQ(requestsOf("Hostora.Upload.BeginUpload"), 1);

  // The same account: the link again, nothing uploaded.
  ASSERT_TRUE(share(capture, signedInProfile()).succeeded);
  EXPECT_EQ(capture->url(), firstLink);
  // The upload count is still 1, so the second share reused the set.
  EXPECT_EQ(requestsOf("Hostora.Upload.BeginUpload"), 1);

  // Another account never asks for this account's set: it uploads a copy of its own.
  t.bed.fake.addUser("bob", "bob@example.com", "bobs password");
  auto bob = test::HostoraDestinationTestBed::profile("bob@example.com");
  bob->setAuthCode(t.bed.fake.authCodeFor("bob"));
  // From here the request log holds only bob's share.
  t.bed.fake.clearRequests();
  ASSERT_TRUE(share(capture, bob).succeeded);
  // None of bob's link requests may name Alice's set, even though the capture still carries its
  // id.
  for (const auto &request : t.bed.fake.requestsFor("Hostora.MediaSet.GetUrl"))
    EXPECT_NE(request.value("mediaSetId"), firstInfo.value("mediaSetId").toString());
  EXPECT_EQ(requestsOf("Hostora.Upload.BeginUpload"), 1);
  EXPECT_NE(capture->url(), firstLink);
  // The capture's info now belongs to bob, so Alice's next share must not reuse it.
  EXPECT_EQ(capture->profileSpecificInfo().value("userName").toString(), "bob");

  // A set the service no longer has (code 19) is uploaded again.
  auto alice = signedInProfile();
  // Points the capture back at Alice's first set, as it was before bob's share.
  capture->setProfileSpecificInfo(firstInfo);
  auto proxy = t.bed.signedInProxy();
  // Deletes that set on the service through a proxy signed in directly, outside the handler.
  ASSERT_TRUE(proxy->deleteMediaSet(firstInfo.value("mediaSetId").toString()));
  t.bed.fake.clearRequests();
  ASSERT_TRUE(share(capture, alice).succeeded);
  EXPECT_EQ(requestsOf("Hostora.Upload.BeginUpload"), 1);
  // The new upload is recorded in the capture in place of the deleted set's id.
  EXPECT_NE(capture->profileSpecificInfo().value("mediaSetId"), firstInfo.value("mediaSetId"));
}

TEST_F(HostoraShareHandler2Test, EmbeddingGivesTheEmbedCodeOrTheNoteForAPrivateFolder) {
  auto profile = signedInProfile();
  profile->setIsEmbed(true);
  auto capture = t.pngCapture();
  ASSERT_TRUE(share(capture, profile).succeeded);
  EXPECT_TRUE(capture->url().startsWith("<iframe src=\"http://www.hostora.test/embed/"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), capture->url());

  // A second folder, which this test treats as private, created directly on the fake.
  t.bed.fake.addGroup(kUserName, "Private", 1, "Password");
  auto privateProfile = signedInProfile("Private");
  privateProfile->setIsEmbed(true);
  auto second = t.pngCapture("second.png");
  ASSERT_TRUE(share(second, privateProfile).succeeded);
  // For that folder a note is given in place of embed code, and it still goes to the clipboard.
  EXPECT_TRUE(second->url().startsWith("<!--NOTE: Hostora does not return embed code"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), second->url());
}

TEST_F(HostoraShareHandler2Test, AVideoGetsItsPlayerData) {
  // Runs once for each movie extension, with the same checks.
  test::forEachRow({"mp4", "swf"}, [&](const char *extension) {
    auto capture = t.movieCapture(extension);
    ASSERT_TRUE(share(capture, signedInProfile()).succeeded);
    const QString id = capture->profileSpecificInfo().value("mediaSetId").toString();
    for (const auto &set : t.bed.fake.mediaSets()) {
      // Only the set this capture was uploaded to is checked.
      if (set.id != id) continue;
      ASSERT_TRUE(set.rdtData.count("/rdtData/general/controller"));
      const QByteArray data = set.rdtData.at("/rdtData/general/controller");
      // An mp4 gets the h264 player and an swf gets the swf player in the controller data.
      EXPECT_TRUE(data.contains(QByteArray(extension) == "mp4" ? "veskh264player.swf"
                                                                : "veskswfplayer.swf"));
    }
  });
}


TEST_F(HostoraShareHandler2Test, TheLinkLosesTheWwwOfTheConfiguredService) {
  // The service at 127.0.0.1:port hands out links on its own address.
  const QString host = t.bed.fake.endpoint().section(QLatin1Char('/'), 0, 0);
  // Replaces the fake's first link reply with a www link on that host.
  t.bed.fake.injectFault({"Hostora.MediaSet.GetUrl", Kind::Replace, 1, 1, 0,
                          QStringLiteral("<url>http://www.%1/m/abc</url>").arg(host)});
  auto capture = t.pngCapture();
  const Outcome outcome = share(capture, signedInProfile());
  ASSERT_TRUE(outcome.succeeded) << qPrintable(outcome.error.value("errorMessage").toString());
  EXPECT_EQ(capture->url(), QStringLiteral("http://%1/m/abc").arg(host));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), capture->url());
}

// The user's Stop while the share waits in the program's account window for a sign-in: the window
// goes and the share ends cancelled, its flow ended by the share's stop.
TEST_F(HostoraShareHandler2Test, AStopWhileTheAccountWindowAsksEndsItAndTheShare) {
  // Without a scripted prompt, the handler falls back to the program's account window.
  handler.setSignInPrompt({});
  const auto windowShows = [] {
    for (QWidget *window : QApplication::topLevelWidgets())
      if (qobject_cast<HostoraAccount *>(window) && window->isVisible()) return true;
    return false;
  };
  auto profile = test::HostoraDestinationTestBed::profile(kEmail);
  // With the keychain off and no auth code, only the window can sign in.
  profile->setStorePasswordInKeychain(false);
  ShareHandlerHarness::Stop stop;
  // The harness presses Stop once windowShows reports the account window as visible.
  const Outcome outcome = harness.shareStoppedWhen(handler, t.pngCapture(), profile,
                                                   windowShows, stop);
  EXPECT_TRUE(stop.asked);
  // The stop was accepted rather than refused.
  EXPECT_EQ(stop.refusal, std::nullopt);
  EXPECT_EQ(outcome.shareError.kind, ShareError::Kind::UploadCancelled);
  // The window may go after the share returns, so the test polls until it is hidden.
  EXPECT_TRUE(test::waitUntil([&] { return !windowShows(); }));
  // The password sign-in request never reached the service.
  EXPECT_TRUE(t.bed.fake.requestsFor("Hostora.Auth.GetCode").empty());
}

TEST_F(HostoraShareHandler2Test, TheFolderListIsSortedAndKeepsTheAuthCode) {
  t.bed.fake.addGroup(kUserName, "Zebra");
  t.bed.fake.addGroup(kUserName, "Apples");
  // The profile has no auth code, so the folder list has to sign in through the scripted window
  // first.
  signIn.answer = QVariantMap{{"authCode", t.bed.fake.authCodeFor(kUserName)},
                              {"emailAddress", kEmail},
                              {"userName", kUserName}};
  auto profile = test::HostoraDestinationTestBed::profile();
  const auto folders = handler.getFolderListForProfile(profile);
  ASSERT_TRUE(folders && *folders);
  QStringList titles;
  for (const QVariant &folder : **folders) titles.append(folder.toMap().value("title").toString());
  // Titles come back sorted, and the service's own "Default" group is among them.
  EXPECT_EQ(titles, (QStringList{"Apples", "Default", "Zebra"}));
  // The code the window gave is kept on the profile for later calls.
  EXPECT_FALSE(profile->authCode().isEmpty());

  // Closing the connection on the alive check makes the service unreachable.
  t.bed.fake.injectFault({"Hostora.Info.Alive", Kind::Close, 1, 5});
  const auto unreachable = handler.getFolderListForProfile(profile);
  ASSERT_FALSE(unreachable);
  // A service that cannot be reached, in the sharing core's no-Internet words.
  EXPECT_EQ(unreachable.error().kind, ShareError::Kind::ConnectionFailed);
  // The error must match the sharing core's no-Internet message field for field.
  EXPECT_EQ(unreachable.error().toDictionary(),
            ShareFailureMessageFactory::internetNotFoundMessage().toDictionary());
}

}  // namespace
}  // namespace vesk::test
