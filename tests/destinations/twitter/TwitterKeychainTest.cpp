// The Twitter keyring item: its three fields, malformed items, renames on an account change, and
// the profile's settings.

#include <gtest/gtest.h>

#include "destinations/twitter/TwitterKeychainManager.h"
#include "destinations/twitter/TwitterProfile.h"
#include "sharing/PasswordKeeper.h"
#include "support/FolderContents.h"
#include "support/destinations/TwitterTestBed.h"
#include <QJsonDocument>

namespace vesk {
namespace {

// Each test gets its own bed and an e-mail made from the "kc" prefix, so keyring items are named
// from that e-mail and removed through the bed.
class TwitterKeychainTest : public ::testing::Test {
 protected:
  QString host() const { return bed.twitter->hostAndPort(); }
  // Reads the item stored for this host and user under the "Twitter" kind; a failed lookup also
  // comes out as std::nullopt, so tests compare against a plain optional string.
  std::optional<QString> item(const QString &user) {
    const auto found = PasswordKeeper::passwordForHost(host(), user, "Twitter");
    return found ? *found : std::nullopt;
  }
  // The user is registered for removal before the write, so a failed ASSERT still leaves nothing
  // behind; the ASSERT only leaves this helper, not the test.
  void store(const QString &user, const QString &password) {
    bed.forgetLater(user);
    ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain(password, host(), user, "Twitter"));
  }

  test::TwitterTestBed bed;
  const QString email = test::HostoraDestinationTestBed::uniqueEmail("kc");
};

// The keyring user is "id|email" and the value is "token&secret&code": with only the token set the
// code field is empty ("AT&AS&"), and setting the code fills the third field.
TEST_F(TwitterKeychainTest, TheItemHoldsTokenSecretAndAuthCode) {
  const QString user = "43|" + email;
  bed.forgetLater(user);
  TwitterKeychainManager manager("43", email, host());
  EXPECT_EQ(manager.passwordKeeperUser(), user);
  ASSERT_TRUE(manager.setAccessToken(TwitterAccessToken("AT", "AS", "43", "bob")));
  EXPECT_EQ(item(user), "AT&AS&");
  ASSERT_TRUE(manager.setHostoraAuthCode("CODE"));
  EXPECT_EQ(item(user), "AT&AS&CODE");

  // A second manager for the same account reads back through the keyring, not through the first
  // manager's memory.
  TwitterKeychainManager reader("43", email, host());
  ASSERT_TRUE(reader.accessToken());
  EXPECT_EQ(reader.accessToken()->oAuthToken(), "AT");
  EXPECT_EQ(reader.accessToken()->userId(), "43");
  EXPECT_EQ(reader.hostoraAuthCode(), "CODE");
}

// Only exactly three '&'-separated fields are accepted: "AT&AS" has two and "AT&AS&CODE&MORE"
// four, and both give neither a token nor a code.
TEST_F(TwitterKeychainTest, AnItemOfTwoOrFourFieldsIsIgnoredAndReadAgainLater) {
  const QString user = "7|" + email;
  for (const QString &bad : {QString("AT&AS"), QString("AT&AS&CODE&MORE")}) {
    SCOPED_TRACE(qPrintable(bad));
    store(user, bad);
    TwitterKeychainManager manager("7", email, host());
    EXPECT_FALSE(manager.accessToken());
    EXPECT_TRUE(manager.hostoraAuthCode().isEmpty());
    // Mended behind its back: the next access reads it.
    store(user, "T&S&C");
    // The manager keeps no memory of the malformed read, so the item rewritten to "T&S&C" is
    // picked up by the same manager.
    EXPECT_EQ(manager.hostoraAuthCode(), "C");
  }
  // Empty token fields give no token but still the code.
  store(user, "&&ONLY");
  // "&&ONLY" splits into three fields with empty token and secret, so the item is well formed but
  // yields only the code.
  TwitterKeychainManager codeOnly("7", email, host());
  EXPECT_FALSE(codeOnly.accessToken());
  EXPECT_EQ(codeOnly.hostoraAuthCode(), "ONLY");
}

TEST_F(TwitterKeychainTest, ANewEmailCarriesTheTokenToTheNewItem) {
  auto profile = bed.profile("43", false);
  // The token is written under "43|" plus the first e-mail.
  ASSERT_TRUE(profile->persistAccessTokenToKeychain(TwitterAccessToken("AT", "AS", "43", "bob")));
  const QString newEmail = test::HostoraDestinationTestBed::uniqueEmail("new");
  bed.forgetLater("43|" + newEmail);
  profile->setHostoraEmailAddress(newEmail);
  // Persisting the code after the e-mail change writes under the new user and brings along the
  // token stored under the old one.
  ASSERT_TRUE(profile->persistHostoraAuthCodeToKeychain("NEWCODE"));
  EXPECT_EQ(item("43|" + newEmail), "AT&AS&NEWCODE");
  EXPECT_EQ(item("43|" + profile->hostoraEmailAddress()), "AT&AS&NEWCODE");
}

TEST_F(TwitterKeychainTest, WithoutAnEmailThereIsNoItem) {
  TwitterProfile profile;
  profile.setUserId("43");
  // With no e-mail no keyring user can be formed, so the write fails and the read finds nothing.
  EXPECT_FALSE(profile.persistAccessTokenToKeychain(TwitterAccessToken("AT", "AS", "43", "bob")));
  EXPECT_FALSE(profile.accessTokenFromKeychain());
}

TEST_F(TwitterKeychainTest, TheProfileStoresItsAccountAndPictureButNoSecret) {
  auto profile = bed.profile("43", false);
  bed.authorize(*profile);
  QImage picture(73, 73, QImage::Format_RGB32);
  picture.fill(Qt::red);
  profile->setUserIcon(picture);
  const QVariantMap stored = profile->serializeToDictionary();
  EXPECT_EQ(stored.value("userId"), "43");
  EXPECT_EQ(stored.value("screenName"), "bob");
  EXPECT_EQ(stored.value("hostoraEmailAddress"), profile->hostoraEmailAddress());
  ASSERT_TRUE(stored.value("userIcon").canConvert<QByteArray>());
  // The picture bytes are left out before the JSON search; "AS" is matched only as a quoted JSON
  // string.
  QVariantMap texts = stored;
  texts.remove("userIcon");
  const QByteArray everything = QJsonDocument::fromVariant(texts).toJson();
  EXPECT_TRUE(test::holdsNoSecret(
      everything, {"\"AS\"", "AT", bed.hosting.bed.fake.authCodeFor(test::kUserName).toUtf8()}));

  // A 73×73 picture comes back as 48×48, and its centre pixel (24, 24) is still red.
  TwitterProfile read(stored);
  EXPECT_EQ(read.userIcon().size(), QSize(48, 48));
  EXPECT_EQ(read.userIcon().pixelColor(24, 24), QColor(Qt::red));
  // Equal by account only.
  EXPECT_TRUE(read.isEqual(*profile));
  read.setScreenName("other");
  EXPECT_TRUE(read.isEqual(*profile));
  read.setUserId("44");
  EXPECT_FALSE(read.isEqual(*profile));
}

}  // namespace
}  // namespace vesk
