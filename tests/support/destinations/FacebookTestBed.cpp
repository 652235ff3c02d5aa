#include "FacebookTestBed.h"

#include <gtest/gtest.h>

#include "destinations/facebook/FacebookProfile.h"
#include "destinations/facebook/FacebookServiceSettings.h"
#include "platform/UserDefaults.h"
#include "sharing/PasswordKeeper.h"

namespace vesk::test {

FacebookTestBed::FacebookTestBed() {
  FakeFacebookService::Options options;
  options.tls = authority.issueServerCertificate(
      QStringLiteral("facebook"), {QStringLiteral("localhost")}, {QStringLiteral("127.0.0.1")});
  facebook = std::make_unique<FakeFacebookService>(options);
  UserDefaults &defaults = UserDefaults::standard();
  using S = FacebookServiceSettings;
  // Both the API host and the login host point at the same fake host:port.
  defaults.setString(facebook->hostAndPort(), S::kAPIHostKey);
  defaults.setString(facebook->hostAndPort(), S::kLoginHostKey);
  defaults.setString(kWebHost, S::kWebHostKey);
  defaults.setString(options.apiKey, S::kAPIKeyKey);
  defaults.setString(options.appSecret, S::kSecretKeyKey);
  defaults.setString(authority.certificateFile(), S::kCACertificatesKey);
  // Called once, after every key has been set.
  defaults.synchronize();
}

FacebookTestBed::~FacebookTestBed() {
  // Covers every user passed to forgetLater, including profiles made without writing an item.
  for (const QString &user : mItems) {
    PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
        facebook->hostAndPort(), user, FacebookProfile::kShareType));
  }
}

std::shared_ptr<FacebookProfile> FacebookTestBed::profile(bool withItem) {
  auto profile = std::make_shared<FacebookProfile>();
  profile->setFacebookUserID(facebook->options().uid);
  profile->setFacebookSessionkey(facebook->options().sessionKey);
  profile->setFacebookUserName(QStringLiteral("Ann"));
  // With an item, the profile uses the fixed kEmail that the hosting bed's code belongs to;
  // without one, it gets a fresh address from the hosting bed on each call.
  profile->setHostoraEmailAddress(
      withItem ? kEmail : HostoraDestinationTestBed::uniqueEmail(QStringLiteral("fb")));
  // Recorded before the keyring writes, so cleanup still covers the item even if one of the
  // expectations below fails.
  forgetLater(profile->passwordKeeperUser());
  if (withItem) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that return
    // void.
    EXPECT_TRUE(profile->setKeychainValue(hosting.bed.fake.authCodeFor(kUserName),
                                          FacebookProfile::kHostoraAuth));
    EXPECT_TRUE(profile->setKeychainValue(facebook->options().sessionSecret,
                                          FacebookProfile::kFacebookInfo));
  }
  return profile;
}

}  // namespace vesk::test
