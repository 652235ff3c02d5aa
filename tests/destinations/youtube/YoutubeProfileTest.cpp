/*
 * Checks the video destination's profile, its service settings and its settings pane. The profile
 * tests cover the stored dictionary form, the defaults of an empty and a default profile, the
 * class record, and which setter calls reach the update handler. The settings tests feed host
 * strings through baseURL and read the service settings back from user defaults inside a TempHome.
 * The pane tests drive YoutubeProfileViewController through child widgets found by accessible
 * name, then read the profile and button it builds after verify.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "destinations/youtube/YoutubeProfile.h"
#include "destinations/youtube/YoutubeProfileViewController.h"
#include "destinations/youtube/YoutubeServiceSettings.h"
#include "platform/UserDefaults.h"
#include "platform/DesktopOpener.h"
#include "sharing/RedirectManager.h"
#include "support/ProfileChecks.h"
#include "support/Screenshots.h"
#include "support/TempHome.h"

namespace vesk {
namespace {

// Counts each change the profile announces, so a test can tell which setter calls reach the
// handler and which are swallowed.
class CountingHandler : public ProfileUpdateHandlerProtocol {
 public:
  void handleUpdatedProfile(Profile &) override { ++count; }
  int count = 0;
};

// Each stored key goes through the shared check. An empty profile stores only the two flags, both
// false, with no userName key. The default profile differs: its keychain flag is on and its user
// name is empty.
TEST(YoutubeProfileTest, StoredFormAndDefaults) {
  const YoutubeProfile full(
      QVariantMap{{"isEmbed", true}, {"userName", "Ann"}, {"storePasswordInKeychain", true}});
  test::expectEveryStoredSettingCounts(full);

  const YoutubeProfile empty;
  EXPECT_EQ(empty.serializeToDictionary(),
            (QVariantMap{{"isEmbed", false}, {"storePasswordInKeychain", false}}));
  const auto fresh = std::static_pointer_cast<YoutubeProfile>(YoutubeProfile::defaultProfile());
  EXPECT_TRUE(fresh->storePasswordInKeychain());
  EXPECT_TRUE(fresh->userName().isEmpty());

  // The class record ties together the stored key, the share handler's name, the one accepted file
  // type and the button icon.
  const ProfileClass &profileClass = YoutubeProfile::staticProfileClass();
  EXPECT_EQ(profileClass.serializationKey, "ytProfile");
  EXPECT_EQ(profileClass.shareHandlerName, "YoutubeShareHandler");
  EXPECT_EQ(profileClass.supportsFileTypes, FileTypes::MPEG4);
  EXPECT_EQ(profileClass.defaultButtonIconPath, "bYouTube");
}

// "ANN" differs from "Ann" only by case, and the empty name is refused, so neither call changes
// the name or reaches the handler. Then "bob" counts one change. The first true on the keychain
// flag counts the second, since the map left it false. Setting true again is no change, so the
// total is 2.
TEST(YoutubeProfileTest, AUserNameEqualButForCaseIsKeptAndNotAnnounced) {
  auto profile = std::make_shared<YoutubeProfile>(QVariantMap{{"userName", "Ann"}});
  auto handler = std::make_shared<CountingHandler>();
  profile->setUpdateHandlerDelegate(handler);
  profile->setUserName("ANN");
  profile->setUserName(QString());
  EXPECT_EQ(profile->userName(), "Ann");
  EXPECT_EQ(handler->count, 0);
  profile->setUserName("bob");
  profile->setStorePasswordInKeychain(true);
  profile->setStorePasswordInKeychain(true);
  EXPECT_EQ(profile->userName(), "bob");
  EXPECT_EQ(handler->count, 2);
}

TEST(YoutubeServiceSettingsTest, HostsWithoutASchemeArePlainHttp) {
  const struct {
    const char *given, *base;
  } cases[] = {{"127.0.0.1:8080", "http://127.0.0.1:8080"},
               {"https://127.0.0.1:8443/", "https://127.0.0.1:8443"},
               {"HTTP://example.test", "HTTP://example.test"},
               {"  ", ""}};
  for (const auto &row : cases)
    EXPECT_EQ(YoutubeServiceSettings::baseURL(row.given), row.base) << row.given;

  test::TempHome home;
  UserDefaults &defaults = UserDefaults::standard();
  defaults.setString("127.0.0.1:1", YoutubeServiceSettings::kAPIHostKey);
  defaults.setString("ytapi-test", YoutubeServiceSettings::kClientIDKey);
  // Within the TempHome, the set host and client id are read back. Once the host key is removed,
  // the API base falls back to a built-in https host.
  const auto settings = YoutubeServiceSettings::fromUserDefaults(defaults);
  EXPECT_EQ(settings.apiBase, "http://127.0.0.1:1");
  EXPECT_EQ(settings.clientID, "ytapi-test");
  EXPECT_TRUE(settings.webBase.startsWith("https://")) << "the built-in web host is TLS";
  defaults.removeObjectForKey(YoutubeServiceSettings::kAPIHostKey);
  defaults.removeObjectForKey(YoutubeServiceSettings::kClientIDKey);
  EXPECT_TRUE(YoutubeServiceSettings::fromUserDefaults(defaults).apiBase.startsWith("https://"));
}

class YoutubePaneTest : public ::testing::Test {
 protected:
  // Searches every descendant of type T for the accessible name. A missing control records a
  // non-fatal failure and returns null, so callers must assert before using the pointer.
  template <class T>
  T *control(const char *accessibleName) {
    for (T *widget : pane.view()->findChildren<T *>()) {
      if (widget->accessibleName() == QLatin1String(accessibleName)) return widget;
    }
    ADD_FAILURE() << "no control " << accessibleName;
    return nullptr;
  }
  YoutubeProfileViewController pane;
};

// The loaded profile never set the keychain flag, yet the result has it on. It also gets the
// YouTube icon, while the button keeps the name it came with.
TEST_F(YoutubePaneTest, ShowsAProfileAndMakesOneFromItsFields) {
  ButtonModel button;
  button.setName("My videos");
  auto profile =
      std::make_shared<YoutubeProfile>(QVariantMap{{"userName", "ann"}, {"isEmbed", true}});
  pane.updateViewWithProfile(profile, button);
  auto *name = control<QLineEdit>("Button Name");
  auto *user = control<QLineEdit>("User Name");
  auto *clipboard = control<QComboBox>("Clipboard");
  ASSERT_TRUE(name && user && clipboard);
  EXPECT_EQ(name->text(), "My videos");
  EXPECT_EQ(user->text(), "ann");
  EXPECT_EQ(clipboard->currentData().toInt(), YoutubeProfileViewController::kTagEmbed);

  user->setText("bob");
  clipboard->setCurrentIndex(clipboard->findData(YoutubeProfileViewController::kTagLink));
  ASSERT_TRUE(pane.verify());
  const auto result = std::static_pointer_cast<YoutubeProfile>(pane.resultProfile());
  EXPECT_EQ(result->userName(), "bob");
  EXPECT_FALSE(result->isEmbed());
  EXPECT_TRUE(result->storePasswordInKeychain());
  EXPECT_EQ(pane.resultButtonModel().iconPath(), "bYouTube");
  EXPECT_EQ(pane.resultButtonModel().name(), "My videos");
  // A fixed size gives the saved screenshot a stable layout.
  pane.view()->resize(420, 160);
  EXPECT_TRUE(test::saveScreenshot(*pane.view(), "youtube-pane"));
}

// With no profile, the pane starts with the destination's name and the link choice. After the name
// is cleared, verify reports only the missing user name, and the empty button name is put back
// rather than reported.
TEST_F(YoutubePaneTest, ANewButtonNeedsAUserNameAndTakesTheDestinationsName) {
  pane.updateViewWithProfile(nullptr, ButtonModel());
  auto *name = control<QLineEdit>("Button Name");
  ASSERT_TRUE(name);
  EXPECT_EQ(name->text(), "YouTube");
  EXPECT_EQ(control<QComboBox>("Clipboard")->currentData().toInt(),
            YoutubeProfileViewController::kTagLink);
  name->clear();
  const auto verdict = pane.verify();
  ASSERT_FALSE(verdict);
  EXPECT_EQ(verdict.error(), QStringList{"Username is required"});
  EXPECT_EQ(name->text(), "YouTube");
}

TEST_F(YoutubePaneTest, TypingTheNameRenamesTheButtonAndTheHelpLinkOpensItsPage) {
  pane.updateViewWithProfile(nullptr, ButtonModel());
  auto *name = control<QLineEdit>("Button Name");
  ASSERT_TRUE(name);
  name->selectAll();
  QTest::keyClicks(name, "Clips");
  EXPECT_EQ(pane.buttonBeingEdited().name(), "Clips");
  QUrl opened;
  DesktopOpener::setStandIn([&](const QUrl &url) {
    opened = url;
    return true;
  });
  pane.framixHyperlinkWasClicked();
  DesktopOpener::setStandIn({});
  EXPECT_EQ(opened, RedirectManager::URLForRedirectTag("m_youtubeProfileSetup"));
}

}  // namespace
}  // namespace vesk
