#include "TwitterTestBed.h"

#include <gtest/gtest.h>

#include "destinations/twitter/TwitterKeychainManager.h"
#include "destinations/twitter/TwitterProfile.h"
#include "destinations/twitter/TwitterServiceSettings.h"
#include "platform/UserDefaults.h"
#include "sharing/PasswordKeeper.h"
#include "platform/DesktopOpener.h"

namespace vesk::test {

TwitterTestBed::TwitterTestBed() {
  FakeTwitterService::Options options;
  // The certificate names both `localhost` and the loopback address, so either form of host
  // verifies.
  options.tls = authority.issueServerCertificate(
      QStringLiteral("twitter"), {QStringLiteral("localhost")}, {QStringLiteral("127.0.0.1")});
  twitter = std::make_unique<FakeTwitterService>(options);
  UserDefaults &defaults = UserDefaults::standard();
  using S = TwitterServiceSettings;
  defaults.setString(twitter->hostAndPort(), S::kAPIHostKey);
  defaults.setString(kWebHost, S::kWebHostKey);
  defaults.setString(options.consumerKey, S::kConsumerKeyKey);
  defaults.setString(options.consumerSecret, S::kConsumerSecretKey);
  defaults.setString(authority.certificateFile(), S::kCACertificatesKey);
  // The bit.ly API host is the same fake as the Twitter API host, trusted through the same
  // authority file.
  defaults.setString(twitter->hostAndPort(), S::kBitlyAPIHostKey);
  defaults.setString(options.bitlyKey, S::kBitlyAPIKeyKey);
  defaults.setString(authority.certificateFile(), S::kBitlyCACertificatesKey);
  defaults.synchronize();
  DesktopOpener::setStandIn([this](const QUrl &url) {
    std::lock_guard lock(mMutex);
    mOpened.append(url.toString(QUrl::FullyEncoded));
    return true;
  });
}

TwitterTestBed::~TwitterTestBed() {
  // Cleared first, so nothing opened from here on calls into the bed being destroyed.
  DesktopOpener::setStandIn(nullptr);
  const QString host = twitter->hostAndPort();
  // Each identifier is built from the fake's host and a "userId|email" string, which must be how
  // the items were stored.
  for (const QString &user : mItems) {
    PasswordKeeper::deleteKeychainItemFor(
        PasswordKeeper::generateKeychainIdentifier(host, user, TwitterKeychainManager::kShareType));
  }
}

std::shared_ptr<TwitterProfile> TwitterTestBed::profile(const QString &userId, bool alice) {
  auto profile = std::make_shared<TwitterProfile>();
  const QString email =
      alice ? kEmail : HostoraDestinationTestBed::uniqueEmail(QStringLiteral("tw"));
  profile->setHostoraEmailAddress(email);
  profile->setUserId(userId);
  profile->setScreenName(QStringLiteral("bob"));
  // The keyring user is the Twitter id and the Hostora address joined by a bar.
  forgetLater(userId + QLatin1Char('|') + email);
  return profile;
}

void TwitterTestBed::authorize(TwitterProfile &profile) {
  ASSERT_TRUE(profile.persistAccessTokenToKeychain(
      TwitterAccessToken(QStringLiteral("AT"), QStringLiteral("AS"), profile.userId(), {})));
  // The code is always alice's, whatever address the profile carries.
  ASSERT_TRUE(profile.persistHostoraAuthCodeToKeychain(hosting.bed.fake.authCodeFor(kUserName)));
}

QStringList TwitterTestBed::openedPages() const {
  std::lock_guard lock(mMutex);
  // The list is copied out under the lock.
  return mOpened;
}

}  // namespace vesk::test
