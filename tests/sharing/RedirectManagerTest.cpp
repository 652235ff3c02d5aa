/*
 * Tests how redirect tags become URLs on the redirect endpoint and how launching a tag opens that
 * URL. The fixture replaces the desktop opener with a lambda that records each URL instead of
 * opening it. On teardown it removes the endpoint setting and clears the replacement, so neither
 * leaks into later tests.
 */
#include "platform/DesktopOpener.h"
#include "platform/UserDefaults.h"
#include "sharing/RedirectManager.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

class RedirectManagerTest : public ::testing::Test {
 protected:
  RedirectManagerTest() {
    // Returning true tells the caller the URL was opened.
    DesktopOpener::setStandIn([this](const QUrl &url) {
      opened << url;
      return true;
    });
  }
  ~RedirectManagerTest() override {
    // Removes the endpoint that TheEndpointIsASetting writes, so the next test gets the default
    // endpoint.
    UserDefaults::standard().removeObjectForKey(RedirectManager::kRedirectEndpointKey);
    DesktopOpener::setStandIn({});
  }

  test::TempHome home;
  QList<QUrl> opened;
};

// The query names the program's own version and platform.
TEST_F(RedirectManagerTest, BuildsTheRedirectUrlOfATag) {
  // The tag is percent-encoded as the target value: '&' becomes %26, '=' becomes %3D, '#' becomes
  // %23 and a space becomes %20. It therefore cannot end the target value or start a fragment, and
  // the product, lang, ver and os keys always follow it unchanged.
  const struct {
    const char *tag;
    const char *url;
  } cases[] = {
      {"buttonhelp",
       "https://redirect.vesk.app/"
       "redirect.asp?target=buttonhelp&product=vesk&lang=enu&ver=" VESK_VERSION "&os=linux"},
      {"m_youtubeProfileSetup",
       "https://redirect.vesk.app/"
       "redirect.asp?target=m_youtubeProfileSetup&product=vesk&lang=enu&ver=" VESK_VERSION "&os=linux"},
      // A tag from marketing content cannot add query keys or a fragment.
      {"a&os=evil#x",
       "https://redirect.vesk.app/"
       "redirect.asp?target=a%26os%3Devil%23x&product=vesk&lang=enu&ver=" VESK_VERSION "&os=linux"},
      {"two words",
       "https://redirect.vesk.app/"
       "redirect.asp?target=two%20words&product=vesk&lang=enu&ver=" VESK_VERSION "&os=linux"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.tag);
    // FullyEncoded makes the comparison see the escapes rather than decoded characters.
    EXPECT_EQ(RedirectManager::URLForRedirectTag(c.tag).toString(QUrl::FullyEncoded), c.url);
  }
}

TEST_F(RedirectManagerTest, AnEmptyTagGivesNoUrlAndOpensNothing) {
  // An empty tag yields an invalid URL, and launching a null tag opens nothing.
  EXPECT_FALSE(RedirectManager::URLForRedirectTag("").isValid());
  RedirectManager::launchRedirectTag(QString());
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(RedirectManagerTest, LaunchOpensTheUrl) {
  // The constant's URL must equal the one built for "forgothrpass", and exactly one URL is opened.
  RedirectManager::launchRedirectTag(kRedirectTagForgotHRPass);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], RedirectManager::URLForRedirectTag("forgothrpass"));
}

// An http endpoint on loopback is used as given. A file URL, unparsable text or an empty setting
// all fall back to the default https endpoint.
TEST_F(RedirectManagerTest, TheEndpointIsASetting) {
  const struct {
    const char *setting;
    const char *expectedPrefix;
  } cases[] = {
      {"http://127.0.0.1:8080/redirect.asp", "http://127.0.0.1:8080/redirect.asp?target=veskhelp&"},
      {"file:///etc/passwd", "https://redirect.vesk.app/redirect.asp?target=veskhelp&"},
      {"not a url", "https://redirect.vesk.app/redirect.asp?target=veskhelp&"},
      {"", "https://redirect.vesk.app/redirect.asp?target=veskhelp&"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.setting);
    UserDefaults::standard().setString(c.setting, RedirectManager::kRedirectEndpointKey);
    EXPECT_TRUE(RedirectManager::URLForRedirectTag("veskhelp")
                    .toString(QUrl::FullyEncoded)
                    .startsWith(c.expectedPrefix));
  }
}

}  // namespace
}  // namespace vesk
