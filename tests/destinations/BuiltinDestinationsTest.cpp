/*
 * Checks what registerBuiltinDestinations puts into a ProfileLoader and a ShareHandlerRegistry.
 * Each registered key must give a profile class, a default profile and a buildable share handler,
 * and a second registration must be refused. A first run must install three default buttons. The
 * kHooks table lists, for each destination, the toast texts, sign-in window, setup pane and
 * start-up hook its profile class must carry, and its length must equal the number of registered
 * keys. Further tests run the start-up hooks against a defaults file and check the order of the
 * button editor's row.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "widgets/HyperlinkTextField.h"

#include "destinations/BuiltinDestinations.h"
#include "destinations/hostora/HostoraProfile.h"
#include "hosting/MasterHostoraInfo.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "sharing/ButtonConfigManager.h"
#include "sharingsetup/ButtonEditorController.h"
#include "sharing/DestinationOffers.h"
#include "sharingsetup/LoginWindowController.h"
#include "sharing/ProfileViewControllerProtocol.h"
#include "sharing/ReachabilityChecker.h"
#include "sharing/RedirectManager.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerRegistry.h"
#include "support/TableRows.h"
#include "support/TempHome.h"

namespace vesk {
namespace {

// Each test gets a fresh home, loader and registry, so the duplicate check in one test never sees
// another test's registration. By member order, home is built first and destroyed last.
class BuiltinDestinationsTest : public ::testing::Test {
 protected:
  test::TempHome home;
  ProfileLoader loader;
  ShareHandlerRegistry handlers;
};

// Every registered profile class that names a share handler gets it.
TEST_F(BuiltinDestinationsTest, EveryProfileClassFindsItsShareHandler) {
  ASSERT_TRUE(registerBuiltinDestinations(loader, handlers));
  const QStringList keys = loader.registeredKeys();
  // A set drops repeats, so a key registered twice makes the sizes differ. For example, three keys
  // with one repeated give 3 against 2.
  EXPECT_EQ(keys.size(), QSet<QString>(keys.begin(), keys.end()).size());
  test::forEachRow(keys, [&](const QString &key) {
    const auto profileClass = loader.profileClass(key);
    ASSERT_TRUE(profileClass);
    const auto made = loader.defaultProfile(key);
    ASSERT_TRUE(made);
    // The default profile must serialize under the key it was looked up by, so a stored profile
    // leads back to the same class.
    EXPECT_EQ((*made)->serializationKey(), key);
    // The name a profile class carries must be one the registry can build a handler from; a
    // misspelt name fails here.
    EXPECT_TRUE(handlers.instantiateShareHandler(profileClass->shareHandlerName));
  });
}

TEST_F(BuiltinDestinationsTest, ASecondRegistrationIsRefused) {
  ASSERT_TRUE(registerBuiltinDestinations(loader, handlers));
  // The same loader and registry are used again, so this call must report a duplicate rather than
  // replace the first registration.
  const auto again = registerBuiltinDestinations(loader, handlers);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, RegistryError::Kind::Duplicate);
}

TEST_F(BuiltinDestinationsTest, AFirstRunGetsTheHostingSaveAndCopyButtons) {
  ASSERT_TRUE(registerBuiltinDestinations(loader, handlers));
  // The shared hosting account is filled in before ProfileManager and the buttons exist, so the
  // hosting button's profile starts with these account fields.
  MasterHostoraInfo::sharedMasterInfo().setDefaultAccountInfo({{"emailAddress", "ann@example.com"},
                                                               {"userName", "ann"},
                                                               {"authCode", "secret-code"},
                                                               {"storePasswordInKeychain", 1}});
  ProfileManager profiles(loader);
  ButtonConfigManager buttons;
  buttons.installDefaultButtons(profiles);

  const QList<ButtonModel> installed = buttons.buttons();
  // Exactly three buttons, in the order of the expected table below.
  ASSERT_EQ(installed.size(), 3);
  const struct {
    const char *name, *icon, *key;
  } expected[] = {{"Share via Hostora", "bShare", "hrProfile"},
                  {"Save", "bSave", "fpProfile"},
                  {"Copy", "bCopy", "cpProfile"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(installed[i].name(), expected[i].name);
    EXPECT_EQ(installed[i].iconPath(), expected[i].icon);
    // Each button's profile is read back from <profile folder>/<guid>.plist, so the check covers
    // what was written to disk, not only the in-memory model.
    const auto stored = PropertyList::readFile(
        QDir(ProfileManager::pathToProfileFolder()).filePath(installed[i].profileGuid() + ".plist"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->toMap().value("serializationKey").toString(), expected[i].key);
  }
  // The cast gives null unless the first button's profile is a HostoraProfile, which the next
  // assertion rejects.
  auto hostora = std::dynamic_pointer_cast<HostoraProfile>(
      profiles.profileForGUID(installed[0].profileGuid()));
  ASSERT_TRUE(hostora);
  EXPECT_EQ(hostora->userEmailAddress(), "ann@example.com");
  EXPECT_EQ(hostora->userName(), "ann");
  EXPECT_TRUE(hostora->storePasswordInKeychain());
  // No folder was set in the account fields above, so "Vesk" must come from the profile itself.
  EXPECT_EQ(hostora->destinationFolder(), "Vesk");
  EXPECT_EQ(hostora->authCode(), "secret-code");
}

// What each destination brings with its profile class besides its profiles: one row per built-in
// destination, so a destination added without its row fails here.
struct Hooks {
  const char *key;
  // The success toast's texts (null where the destination takes the common one).
  const char *toastTitle, *linkDescription, *embedDescription, *linkText;
  // The sign-in window's name, null for none; with a forgotten-password link, the redirect tag.
  const char *loginWindow, *forgotPasswordTag;
  bool hasSetupPane, hasStartUp;
};

// One row per registered key; the test below asserts that this table's length equals the count of
// registered keys, so adding a destination without a row fails there. The everNoteProfile row
// expects the window named YouTubeLogin.
const Hooks kHooks[] = {
    {"hrProfile", nullptr, "Your capture has been sent and the link is ready to be pasted.",
     "Your capture has been sent and the embed code is ready to be pasted.", "View on Hostora", "HostoraLogin",
     "forgothrpass", true, true},
    {"fpProfile", "Capture Saved", "Your capture has been saved and the file path is ready to be pasted.",
     "Your capture has been saved and the custom code is ready to be pasted.", "Open the file", nullptr, nullptr,
     true, false},
    {"cpProfile", "Capture Copied", "Your capture is ready to be pasted.", nullptr, nullptr, nullptr, nullptr, true,
     false},
    {"everNoteProfile", nullptr, nullptr, nullptr, nullptr, "YouTubeLogin", nullptr, true, false},
    {"ckProfile", "Uploaded to FTP Server", "Your capture has been uploaded.",
     "Your capture has been uploaded and the custom code is ready to be pasted.", nullptr, nullptr, nullptr, true,
     false},
    {"flickrProfile", nullptr, "Your capture has been sent and the link is ready to be pasted.",
     "Your capture has been sent and the embed code is ready to be pasted.", "View your image", nullptr, nullptr,
     true, false},
    {"hvnPhotobucketProfile", nullptr, "Your capture has been sent and the link is ready to be pasted.", nullptr,
     "View your image", nullptr, nullptr, true, false},
    {"twtProfile", "Shared to Twitter", "Your capture has been tweeted.", nullptr, "Check out your tweet", nullptr,
     nullptr, true, false},
    {"fbProfile", "Shared to Facebook", "Your status has been updated.", nullptr, "Check out your status", nullptr,
     nullptr, true, false},
    {"ytProfile", nullptr,
     "The link to your video is ready to be pasted. Allow YouTube a few minutes to process the video.",
     "The embed code to your video is ready to be pasted. Allow YouTube a few minutes to process the video.",
     "View your video", "YouTubeLogin", nullptr, true, false},
};

// Two nulls match, a null against text does not, and two strings match by content. For example,
// (nullptr, nullptr) gives true and ("Save", nullptr) gives false.
bool sameText(const char *actual, const char *expected) {
  return actual && expected ? QLatin1String(actual) == QLatin1String(expected) : actual == expected;
}

TEST_F(BuiltinDestinationsTest, EveryDestinationBringsItsOwnHooks) {
  ASSERT_TRUE(registerBuiltinDestinations(loader, handlers));
  const QStringList keys = loader.registeredKeys();
  // Each destination has one row; keys and rows must agree in number.
  ASSERT_EQ(keys.size(), int(std::size(kHooks)));
  test::forEachRow(kHooks, [&](const Hooks &expected) {
    SCOPED_TRACE(expected.key);
    const auto profileClass = loader.profileClass(expected.key);
    ASSERT_TRUE(profileClass);

    const SuccessToastTexts &toast = profileClass->successToast;
    EXPECT_TRUE(sameText(toast.title, expected.toastTitle));
    EXPECT_TRUE(sameText(toast.linkDescription, expected.linkDescription));
    EXPECT_TRUE(sameText(toast.embedDescription, expected.embedDescription));
    EXPECT_TRUE(sameText(toast.linkText, expected.linkText));
    // Found by its name too, for a share whose profile has gone.
    const auto named = loader.profileClassNamed(profileClass->profileName);
    ASSERT_TRUE(named);
    // Looking a class up by its display name must return the same class as looking it up by key.
    EXPECT_EQ(named->serializationKey, expected.key);

    // A login window exists exactly when the row names one; its value is the layout from which
    // initWithLayout builds the window.
    ASSERT_EQ(profileClass->loginWindow.has_value(), expected.loginWindow != nullptr);
    if (expected.loginWindow) {
      auto login = LoginWindowController::initWithLayout(*profileClass->loginWindow);
      ASSERT_TRUE(login);
      EXPECT_EQ(login->window()->objectName(), expected.loginWindow);
      // Its title and its text name the service the password is for.
      EXPECT_TRUE(login->window()->windowTitle().contains(profileClass->profileName))
          << qPrintable(login->window()->windowTitle());
      EXPECT_TRUE(login->mainTextStringValue().contains(profileClass->profileName))
          << qPrintable(login->mainTextStringValue());
      auto *forgot = login->window()->findChild<HyperlinkTextField *>("forgotYourPasswordLink");
      // The forgotten-password link must exist exactly when the row gives a redirect tag.
      ASSERT_EQ(forgot != nullptr, expected.forgotPasswordTag != nullptr);
      if (forgot) {
        // The link's tooltip must be the redirect URL for the row's tag.
        EXPECT_EQ(forgot->toolTip(), RedirectManager::URLForRedirectTag(expected.forgotPasswordTag).toString());
      }
    }

    // makeSetupPane is a callable; converting it to bool tells whether it was set.
    ASSERT_EQ(bool(profileClass->makeSetupPane), expected.hasSetupPane);
    if (profileClass->makeSetupPane) {
      // Made when first asked for, for its own class.
      const auto pane = profileClass->makeSetupPane();
      ASSERT_TRUE(pane);
      EXPECT_EQ(pane->profileClass().serializationKey, expected.key);
      EXPECT_TRUE(pane->view());
    }
    // Only the hosting row expects a start-up hook.
    EXPECT_EQ(bool(profileClass->startUp), expected.hasStartUp);
  });
}

// The hosting destination's start-up points the reachability check at the service the settings
// name, else at its public web site, and offers its account, home page and web site to the
// windows that name no destination.
TEST_F(BuiltinDestinationsTest, StartUpHooksReadTheirSettings) {
  ASSERT_TRUE(registerBuiltinDestinations(loader, handlers));
  // The default host name is shared by the whole process, so it is saved here and put back after
  // the two runs below.
  const QString savedHost = ReachabilityChecker::defaultHostName();
  UserDefaults defaults(QDir(home.path()).filePath("defaults.plist"));
  loader.runStartUpHooks(defaults);
  EXPECT_EQ(ReachabilityChecker::defaultHostName(), "www.hostora.com");
  // Only the host part of the URL is used; the scheme, port 8443 and path are dropped, leaving
  // hosting.example.test.
  defaults.setString("https://hosting.example.test:8443/services/rest/", "HostoraAPI");
  loader.runStartUpHooks(defaults);
  EXPECT_EQ(ReachabilityChecker::defaultHostName(), "hosting.example.test");
  ReachabilityChecker::setDefaultHostName(savedHost);

  // account.emailAddress is a callable read when called. The account is changed after
  // defaultAccount() returned, and the call still gives the new address.
  const DestinationOffers::DefaultAccount account = DestinationOffers::defaultAccount();
  EXPECT_TRUE(account.change);
  ASSERT_TRUE(account.emailAddress);
  MasterHostoraInfo::sharedMasterInfo().setDefaultAccountInfo({{"emailAddress", "ann@example.com"}});
  EXPECT_EQ(account.emailAddress(), "ann@example.com");
  // Its own offers, once though the hook ran twice; other destinations offer theirs beside them.
  std::vector<DestinationOffers::HomePage> hostoraPages;
  for (const DestinationOffers::HomePage &page : DestinationOffers::homePages()) {
    if (QLatin1String(page.redirectTag) == QLatin1String("whatishostora"))
      hostoraPages.push_back(page);
  }
  // The hooks ran twice above, yet the hosting home page is offered once, so rerunning start-up
  // hooks must not duplicate offers.
  ASSERT_EQ(hostoraPages.size(), 1u);
  EXPECT_STREQ(hostoraPages[0].menuText, "Hostora Home Page");
  // The hosting web domain likewise appears once.
  EXPECT_EQ(DestinationOffers::webDomains().count("hostora.com"), 1);
}

// The button editor's row of destinations follows the registration order; two only with
// "MoreSharing".
TEST_F(BuiltinDestinationsTest, TheButtonEditorRowFollowsTheRegistrationOrder) {
  ASSERT_TRUE(registerBuiltinDestinations(loader, handlers));
  // Builds the list of display names of the classes the button editor shows, in the order
  // paneClasses returns them.
  auto row = [&](bool moreSharing) {
    QStringList names;
    for (const ProfileClass &c : ButtonEditorController::paneClasses(loader, moreSharing))
      names << c.profileName;
    return names;
  };
  const QStringList common = {"Hostora", "YouTube", "Twitter", "Facebook",
                              "Flickr",  "FTP",     "Copy",    "Save"};
  EXPECT_EQ(row(false), common);
  // moreSharing appends exactly these two names after the common row.
  EXPECT_EQ(row(true), common + QStringList({"PhotoBucket", "Evernote"}));
}

}  // namespace
}  // namespace vesk
