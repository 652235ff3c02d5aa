#pragma once

// The Twitter and Facebook buttons of the built program, written beforehand as the sharing set-up
// leaves them: the account, the Hostora account it shares through, and their tokens, secret and
// sign-in code in the keyring; the program's user defaults point at the Twitter, Facebook and
// hosting fakes (over TLS with their own authority). The roads of their compose sheets start here.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "destinations/facebook/FacebookProfile.h"
#include "destinations/facebook/FacebookServiceSettings.h"
#include "destinations/twitter/TwitterKeychainManager.h"
#include "destinations/twitter/TwitterProfile.h"
#include "destinations/twitter/TwitterServiceSettings.h"
#include "sharing/PasswordKeeper.h"
#include "support/SanitizerSkips.h"
#include "support/destinations/FakeFacebookService.h"
#include "support/destinations/FakeTwitterService.h"
#include "support/destinations/ProgramButton.h"
#include "support/hosting/HostoraTestBed.h"
#include "support/net/LocalCertificateAuthority.h"
#include "support/program/VeskDriver.h"

namespace vesk::test {

class SheetButtonRoad : public VeskDriver {
 protected:
  static inline const QString kTwitterUser = QStringLiteral("43");

  void SetUp() override {
    // The share checks the network through the system name lookup first.
    if (kThreadSanitizer) GTEST_SKIP() << kNoSystemNameLookup;
    FakeTwitterService::Options twitterOptions;
    twitterOptions.tls = authority.issueServerCertificate("twitter", {"localhost"}, {"127.0.0.1"});
    twitter = std::make_unique<FakeTwitterService>(twitterOptions);
    FakeFacebookService::Options facebookOptions;
    facebookOptions.tls =
        authority.issueServerCertificate("facebook", {"localhost"}, {"127.0.0.1"});
    facebook = std::make_unique<FakeFacebookService>(facebookOptions);
  }
  void TearDown() override {
    VeskDriver::TearDown();
    if (!twitter) return;  // skipped before the fakes started
    (void)PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
        twitter->hostAndPort(), twitterKeyringUser(), TwitterKeychainManager::kShareType));
    (void)PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
        facebook->hostAndPort(), facebookKeyringUser(), FacebookProfile::kShareType));
  }
  static QString twitterKeyringUser() { return kTwitterUser + '|' + kEmail; }
  QString facebookKeyringUser() const { return facebook->options().uid + '|' + kEmail; }

  // The program started with the Twitter button below set up (a first start installs the share
  // buttons, which the set-up then adds to).
  void startWithTwitterButton() {
    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    stopVesk();
    setUpTwitterButton();
    ASSERT_FALSE(HasFatalFailure());
    startVesk();
  }

  // As the sharing set-up leaves it after Authorize: the Twitter button of user 43 sharing through
  // alice's Hostora account, the access token and alice's sign-in code in one keyring item.
  void setUpTwitterButton() {
    auto profile = std::make_shared<TwitterProfile>();
    profile->setHostoraEmailAddress(kEmail);
    profile->setUserId(kTwitterUser);
    profile->setScreenName("bob");
    ASSERT_FALSE(addProgramButton(environment(), profile, "Twitter").isEmpty());
    ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain(
        "AT&AS&" + hosting.fake.authCodeFor(kUserName), twitter->hostAndPort(),
        twitterKeyringUser(), TwitterKeychainManager::kShareType));

    using S = TwitterServiceSettings;
    const auto &options = twitter->options();
    QVariantMap preferences = hosting.programPreferences();
    preferences.insert(S::kAPIHostKey, twitter->hostAndPort());
    preferences.insert(S::kWebHostKey, "twitter.test");
    preferences.insert(S::kConsumerKeyKey, options.consumerKey);
    preferences.insert(S::kConsumerSecretKey, options.consumerSecret);
    preferences.insert(S::kCACertificatesKey, authority.certificateFile());
    preferences.insert(S::kBitlyAPIHostKey, twitter->hostAndPort());
    preferences.insert(S::kBitlyAPIKeyKey, options.bitlyKey);
    preferences.insert(S::kBitlyCACertificatesKey, authority.certificateFile());
    addPrefs(preferences);
  }

  // As the sharing set-up leaves it after the Facebook login: the button of user 100 with the
  // session key, sharing through alice's Hostora account; alice's sign-in code and the session
  // secret in one keyring item.
  void setUpFacebookButton() {
    const auto &options = facebook->options();
    auto profile = std::make_shared<FacebookProfile>();
    profile->setHostoraEmailAddress(kEmail);
    profile->setFacebookUserID(options.uid);
    profile->setFacebookSessionkey(options.sessionKey);
    profile->setFacebookUserName("Ann");
    ASSERT_FALSE(addProgramButton(environment(), profile, "Facebook").isEmpty());
    ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain(
        hosting.fake.authCodeFor(kUserName) + '&' + options.sessionSecret, facebook->hostAndPort(),
        facebookKeyringUser(), FacebookProfile::kShareType));

    using S = FacebookServiceSettings;
    QVariantMap preferences = hosting.programPreferences();
    preferences.insert(S::kAPIHostKey, facebook->hostAndPort());
    preferences.insert(S::kLoginHostKey, facebook->hostAndPort());
    preferences.insert(S::kWebHostKey, "facebook.test");
    preferences.insert(S::kAPIKeyKey, options.apiKey);
    preferences.insert(S::kSecretKeyKey, options.appSecret);
    preferences.insert(S::kCACertificatesKey, authority.certificateFile());
    addPrefs(preferences);
  }

  QTemporaryDir certificates;
  LocalCertificateAuthority authority{certificates.path()};
  std::unique_ptr<FakeTwitterService> twitter;
  std::unique_ptr<FakeFacebookService> facebook;
  HostoraTestBed hosting;
};

}  // namespace vesk::test
