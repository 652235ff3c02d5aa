/*
 * Checks how a Flickr profile stores its settings and its token, and how the REST proxy reads
 * replies and signs requests. The token lives in memory and in the keyring, never in the
 * serialized dictionary. A token found in an old dictionary or file moves to the keyring, and the
 * profile manager rewrites that file without it. The proxy tests send XML through
 * HVNRESTXML::createDictionary, so replies reach photoPageURLFromPhotoInfo nested as in real use,
 * and they recompute the expected MD5 signature by hand. Tests that write to the keyring delete
 * their entry at the end.
 */
#include <gtest/gtest.h>

#include "FlickrTestBed.h"
#include "destinations/flickr/FlickrProfile.h"
#include "destinations/flickr/FlickrRESTProxy.h"
#include "net/HVNRESTXML.h"
#include <QCryptographicHash>

#include "support/FolderContents.h"
#include "support/ProfileChecks.h"

namespace vesk {
namespace {

TEST(FlickrProfileTest, StoredFormKeepsEverySettingButTheToken) {
  // The default profile starts public and not embedded. The settings below are layered on top of
  // it.
  auto profile = std::static_pointer_cast<FlickrProfile>(FlickrProfile::defaultProfile());
  EXPECT_TRUE(profile->isPublic());
  EXPECT_FALSE(profile->isEmbed());
  profile->setAccountName(QStringLiteral("alice"));
  profile->setSetName(QStringLiteral("Trips"));
  profile->setIsFamily(true);
  profile->setIsFriends(true);
  profile->setIsEmbed(true);
  // Set here so the checks below can show the token is left out of the stored form.
  profile->setToken(QStringLiteral("secret-token"));
  test::expectEveryStoredSettingCounts(*profile);
  const QVariantMap stored = profile->serializeToDictionary();
  EXPECT_FALSE(stored.contains(FlickrProfile::kToken));
  EXPECT_EQ(stored.value("isPublic"), QVariant(true));
  // A copy serializes to the same dictionary, so copy() carries every stored setting.
  EXPECT_EQ(profile->copy()->serializeToDictionary(), stored);

  // Unlike defaultProfile(), a default-constructed profile writes false for all three privacy
  // flags, and it leaves out the key of its empty account name.
  const FlickrProfile bare;
  const QVariantMap flags = bare.serializeToDictionary();
  for (const char *key : {"isFamily", "isPublic", "isFriends"})
    EXPECT_EQ(flags.value(key), QVariant(false)) << key;
  EXPECT_FALSE(flags.contains("accountName"));
}

TEST(FlickrProfileTest, ATokenInAnOldFileMovesToTheKeyring) {
  test::TempHome home;
  const QString account = test::uniqueUser(QStringLiteral("bob"));
  // Reading through the class's make, as a loader does, triggers the move. The token is kept in
  // memory, left out of the stored form, and placed in the keyring.
  const Profile::Ptr read = FlickrProfile::staticProfileClass().make(
      {{"accountName", account}, {"token", "file-token"}, {"isPublic", true}});
  auto flickr = std::static_pointer_cast<FlickrProfile>(read);
  EXPECT_EQ(flickr->token(), QStringLiteral("file-token"));
  EXPECT_FALSE(flickr->serializeToDictionary().contains("token"));
  const auto stored = flickr->storedToken();
  ASSERT_TRUE(stored);
  // value_or turns a missing inner value into an empty string, so the comparison fails instead of
  // crashing.
  EXPECT_EQ(stored->value_or(QString()), QStringLiteral("file-token"));
  // Deletes the entry by the same host, account and service the profile used, so nothing outlives
  // the test.
  PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
      FlickrProfile::kKeyringHost, account, QStringLiteral("Flickr")));
}

// Replies read as the REST layer nests them.
TEST(FlickrRESTProxyTest, RepliesAreReadInTheirNestedForm) {
  const QVariantMap one = HVNRESTXML::createDictionary(
      "<rsp stat=\"ok\"><photo id=\"P1\"><title>Dock</title><urls><url "
      "type=\"photopage\">https://x/P1/</url></urls></photo></rsp>");
  EXPECT_EQ(FlickrRESTProxy::photoPageURLFromPhotoInfo(one.value("photo").toMap()),
            QStringLiteral("https://x/P1/"));
  // Several url elements: the one with type other is skipped, and the first photopage is chosen
  // over the second.
  const QVariantMap several = HVNRESTXML::createDictionary(
      "<rsp stat=\"ok\"><photo id=\"P1\"><urls><url type=\"other\">https://o/</url><url "
      "type=\"photopage\">https://p/</url><url type=\"photopage\">https://q/</url></urls>"
      "</photo></rsp>");
  EXPECT_EQ(FlickrRESTProxy::photoPageURLFromPhotoInfo(several.value("photo").toMap()),
            QStringLiteral("https://p/"));
  const QVariantMap none = HVNRESTXML::createDictionary(
      "<rsp stat=\"ok\"><photo id=\"P1\"><title>x</title></photo></rsp>");
  // With no urls element, the result tests false and is not an empty string.
  EXPECT_FALSE(FlickrRESTProxy::photoPageURLFromPhotoInfo(none.value("photo").toMap()));
  EXPECT_EQ(HVNRESTXML::elements({}).size(), 0);
  // A damaged reply whose second set lost its attributes to stray bytes: only elements are listed.
  const QVariantMap set{{"id", "S1"}, {"title", "Trips"}};
  // elements keeps only the map entries. The bare string and the nested list are dropped, which
  // leaves the single set.
  const QVariantList mixed{set, QStringLiteral("x"), QVariantList{set}};
  EXPECT_EQ(HVNRESTXML::elements(mixed), QVariantList{set});
}

// The signature: MD5 of the secret and the sorted raw name-value pairs, file parts left out.
TEST(FlickrRESTProxyTest, SignsRawValuesInNameOrder) {
  FlickrServiceSettings settings;
  // The proxy only signs and builds URLs here, so these hosts are never contacted.
  settings.apiHost = QStringLiteral("127.0.0.1:1");
  settings.webHost = QStringLiteral("127.0.0.1:1");
  settings.apiKey = QStringLiteral("key");
  settings.secretKey = QStringLiteral("secret");
  FlickrRESTProxy proxy(settings);
  // The names are sorted by byte value, so B comes before api_key, b and method. Each name is
  // followed by its raw value, and the secret comes first, which gives secretBxapi_keykeyba
  // b&cmethodm. The space and the ampersand are signed unescaped.
  const QString signature =
      proxy.signatureFor({{"method", "m"}, {"api_key", "key"}, {"b", "a b&c"}, {"B", "x"}});
  EXPECT_EQ(signature,
            QString::fromLatin1(
                QCryptographicHash::hash("secretBxapi_keykeyba b&cmethodm", QCryptographicHash::Md5)
                    .toHex()));
  // With true as the second argument, the URL gets perms=delete and the /services/auth/fresh path,
  // as the checks below expect.
  const QUrl page = proxy.authorizationURLForFrob(QStringLiteral("f-1"), true);
  EXPECT_EQ(page.scheme(), QStringLiteral("http"));
  EXPECT_EQ(page.path(), QStringLiteral("/services/auth/fresh"));
  EXPECT_TRUE(page.query().contains(QStringLiteral("perms=delete")));
  EXPECT_TRUE(page.query().contains(QStringLiteral("api_sig=")));
}

}  // namespace
}  // namespace vesk

#include <QCoreApplication>
#include <QDir>

#include "platform/PropertyList.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"

namespace vesk {
namespace {

// Writes an old-style plist that holds a token and lets the manager read it. It then checks that
// the file on disk no longer holds the token while the loaded profile still has it.
TEST(FlickrProfileTest, AProfileFileWithATokenIsRewrittenWithoutIt) {
  test::TempHome home;
  const QString account = test::uniqueUser(QStringLiteral("dora"));
  ProfileLoader loader;
  // Registers the Flickr class with the loader, which the manager is built from below, before it
  // reads the profile folder.
  ASSERT_TRUE(loader.registerProfileClass<FlickrProfile>());
  const QString guid = ProfileManager::makeGUID();
  // The file is named by the GUID that is also its key entry, so profileForGUID can find it later.
  const QString path = QDir(ProfileManager::pathToProfileFolder()).filePath(guid + ".plist");
  ASSERT_TRUE(PropertyList::writeFile(path,
                                      QVariantMap{{"serializationKey", "flickrProfile"},
                                                  {"version", 1},
                                                  {"key", guid},
                                                  {"accountName", account},
                                                  {"token", "file-token-7"},
                                                  {"isPublic", true}},
                                      PlistFormat::Xml));
  ProfileManager manager(loader);
  manager.readProfileFiles();
  // Runs pending events before the file is read back, in case the rewrite is queued.
  QCoreApplication::processEvents();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  EXPECT_TRUE(test::holdsNoSecret(written, {"file-token-7"}));
  // The account name is still there, so the file was rewritten and not emptied.
  EXPECT_TRUE(written.contains(account.toUtf8()));
  auto flickr = std::dynamic_pointer_cast<FlickrProfile>(manager.profileForGUID(guid));
  ASSERT_TRUE(flickr);
  EXPECT_EQ(flickr->token(), QStringLiteral("file-token-7"));
  PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
      FlickrProfile::kKeyringHost, account, QStringLiteral("Flickr")));
}

}  // namespace
}  // namespace vesk
