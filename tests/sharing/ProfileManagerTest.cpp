#include "platform/PropertyList.h"
#include "sharing/copy/CopyProfile.h"
#include "sharing/file/FileProfile.h"
#include "sharing/HostoraProfile.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace vesk {
namespace {

class ProfileManagerTest : public ::testing::Test {
 protected:
  ProfileManagerTest() { registerProfileClasses(loader); }

  QString folder() const { return ProfileManager::pathToProfileFolder(); }
  QString fileOf(const QString &guid) const { return QDir(folder()).filePath(guid + ".plist"); }
  QVariantMap readFile(const QString &path) const {
    auto read = PropertyList::readFile(path);
    return read ? read->toMap() : QVariantMap();
  }
  void writeRaw(const QString &name, const QByteArray &bytes) const {
    QFile file(QDir(folder()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  void writePlist(const QString &name, const QVariantMap &dictionary) const {
    ASSERT_TRUE(PropertyList::writeFile(QDir(folder()).filePath(name), dictionary, PlistFormat::Xml));
  }
  QStringList folderEntries() const {
    return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  test::TempHome home;
  ProfileLoader loader;
};

std::shared_ptr<FileProfile> fileProfile(const QString &folder) {
  auto profile = std::make_shared<FileProfile>();
  profile->setFilePath(folder);
  profile->setImageEmbedCode("<img src=\"[filename]\" width=[width]>");
  profile->setPromptForSaveLocation(false);
  profile->setIsEmbed(true);
  return profile;
}

std::shared_ptr<HostoraProfile> hostoraProfile() {
  auto profile = std::make_shared<HostoraProfile>();
  profile->setUserEmailAddress("ann@example.com");
  profile->setUserName("ann");
  profile->setDestinationFolder("Work");
  profile->setAllowCommenting(true);
  profile->setFolderAbleToEmbed(false);
  profile->setAuthCode("SECRET-AUTH-CODE");
  return profile;
}

TEST_F(ProfileManagerTest, ProfilesRoundTripThroughTheirFiles) {
  const std::vector<Profile::Ptr> profiles{fileProfile("~/Shots"), CopyProfile::defaultProfile(),
                                           hostoraProfile(), FileProfile::defaultProfile()};
  QStringList guids;
  {
    ProfileManager store(loader);
    for (const auto &profile : profiles) guids << store.registerShareProfile(profile);
  }
  ASSERT_EQ(QSet<QString>(guids.begin(), guids.end()).size(), 4);

  struct stat folderInfo {};
  ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &folderInfo), 0);
  EXPECT_EQ(folderInfo.st_mode & 0777, 0700u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(guids[i].toStdString());
    EXPECT_TRUE(ProfileManager::isGUID(guids[i]));
    EXPECT_EQ(guids[i], guids[i].toUpper());
    struct stat fileInfo {};
    ASSERT_EQ(::stat(QFile::encodeName(fileOf(guids[i])).constData(), &fileInfo), 0);
    EXPECT_EQ(fileInfo.st_mode & 0777, 0600u);
    const QVariantMap stored = readFile(fileOf(guids[i]));
    EXPECT_EQ(stored.value("key").toString(), guids[i]);
    EXPECT_EQ(stored.value("serializationKey").toString(), profiles[i]->serializationKey());
    EXPECT_EQ(stored.value("version").toInt(), 1);
  }
  EXPECT_FALSE(readFile(fileOf(guids[2])).contains("authCode"));
  QFile hostoraFile(fileOf(guids[2]));
  ASSERT_TRUE(hostoraFile.open(QIODevice::ReadOnly));
  EXPECT_FALSE(hostoraFile.readAll().contains("SECRET-AUTH-CODE"));

  ProfileManager reread(loader);
  reread.readPreferences();
  EXPECT_EQ(reread.guids().size(), 4);
  for (int i = 0; i < 4; ++i) {
    const Profile::Ptr loaded = reread.profileForGUID(guids[i]);
    ASSERT_TRUE(loaded) << i;
    EXPECT_TRUE(loaded->isEqual(*profiles[i])) << i;
    EXPECT_EQ(typeid(*loaded), typeid(*profiles[i])) << i;
  }
  auto hostora = std::dynamic_pointer_cast<HostoraProfile>(reread.profileForGUID(guids[2]));
  ASSERT_TRUE(hostora);
  EXPECT_EQ(hostora->userName(), "ann");
  EXPECT_FALSE(hostora->folderAbleToEmbed());
  EXPECT_TRUE(hostora->authCode().isEmpty());
}

TEST_F(ProfileManagerTest, RegisteringAnEqualProfileReusesItsGuidAndWritesNothingNew) {
  ProfileManager store(loader);
  const QString first = store.registerShareProfile(fileProfile("/tmp/a"));
  const QStringList before = folderEntries();
  auto equal = fileProfile("/tmp/a");
  EXPECT_EQ(store.registerShareProfile(equal), first);
  EXPECT_EQ(folderEntries(), before);
  EXPECT_NE(store.profileForGUID(first), equal);
  EXPECT_NE(store.registerShareProfile(fileProfile("/tmp/b")), first);
  EXPECT_TRUE(store.registerShareProfile(nullptr).isEmpty());
}

TEST_F(ProfileManagerTest, ChangingASettingRewritesTheFiles) {
  ProfileManager store(loader);
  auto save = fileProfile("/tmp/a");
  const QString saveGuid = store.registerShareProfile(save);
  const QString copyGuid = store.registerShareProfile(CopyProfile::defaultProfile());
  QFile::remove(fileOf(copyGuid));
  save->setFilePath("/tmp/changed");
  EXPECT_EQ(readFile(fileOf(saveGuid)).value("filePath").toString(), "/tmp/changed");
  EXPECT_EQ(readFile(fileOf(copyGuid)).value("key").toString(), copyGuid);
}

TEST_F(ProfileManagerTest, ProfileFromDictionaryReturnsTheRegisteredEqualProfile) {
  ProfileManager store(loader);
  auto registered = fileProfile("/tmp/a");
  store.registerShareProfile(registered);
  QVariantMap snapshot = ProfileManager::dictionaryFromProfile(*fileProfile("/tmp/a"));
  EXPECT_EQ(store.profileFromDictionary(snapshot), registered);
  snapshot["filePath"] = "/tmp/other";
  const Profile::Ptr built = store.profileFromDictionary(snapshot);
  ASSERT_TRUE(built);
  EXPECT_NE(built, registered);
  EXPECT_EQ(std::static_pointer_cast<FileProfile>(built)->filePath(), "/tmp/other");
  for (const char *key : {"ckProfile", "nonsense", ""}) {
    snapshot["serializationKey"] = key;
    EXPECT_EQ(store.profileFromDictionary(snapshot), nullptr) << key;
  }
}

// The "key" inside a file names the file the profile is written back to, so only a GUID is taken.
TEST_F(ProfileManagerTest, AKeyThatIsNoGuidFallsBackToTheFileName) {
  const QString fileGuid = ProfileManager::makeGUID();
  const QString innerGuid = ProfileManager::makeGUID();
  struct Case {
    const char *name;
    QString fileName;
    QVariant key;
    QString expectedGuid;
  } cases[] = {
      {"path", fileGuid, "../../escaped", fileGuid},
      {"absolute", "B" + fileGuid.mid(1), "/tmp/escaped", "B" + fileGuid.mid(1)},
      {"missing", "C" + fileGuid.mid(1), QVariant(), "C" + fileGuid.mid(1)},
      {"guid", "D" + fileGuid.mid(1), innerGuid, innerGuid},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QDir(folder()).removeRecursively();
    QVariantMap dictionary{{"serializationKey", "fpProfile"}, {"version", 1},
                           {"filePath", QString("/tmp/") + c.name}};
    if (c.key.isValid()) dictionary["key"] = c.key;
    writePlist(c.fileName + ".plist", dictionary);

    ProfileManager store(loader);
    store.readPreferences();
    EXPECT_EQ(store.guids(), QStringList{c.expectedGuid});
    ASSERT_TRUE(store.writeProfileFiles());
    EXPECT_FALSE(QFile::exists(QDir(folder()).filePath("../../escaped.plist")));
    EXPECT_FALSE(QFile::exists("/tmp/escaped.plist"));
    EXPECT_TRUE(QFile::exists(fileOf(c.expectedGuid)));
  }
}

TEST_F(ProfileManagerTest, AFileOfAClassNotBuiltIsKeptUntouchedAndSkipped) {
  const QString ftpGuid = ProfileManager::makeGUID();
  const QString futureGuid = ProfileManager::makeGUID();
  writePlist(ftpGuid + ".plist", {{"serializationKey", "ckProfile"}, {"key", ftpGuid},
                                  {"version", 1}, {"host", "ftp.example.com"}});
  writePlist(futureGuid + ".plist",
             {{"serializationKey", "hologramProfile"}, {"key", futureGuid}, {"version", 1}});
  QFile ftpFile(fileOf(ftpGuid));
  ASSERT_TRUE(ftpFile.open(QIODevice::ReadOnly));
  const QByteArray ftpBytes = ftpFile.readAll();
  ftpFile.close();

  ProfileManager store(loader);
  store.readPreferences();
  EXPECT_TRUE(store.guids().isEmpty());
  store.registerShareProfile(CopyProfile::defaultProfile());   // writes every registered profile

  ASSERT_TRUE(ftpFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(ftpFile.readAll(), ftpBytes);
  EXPECT_TRUE(QFile::exists(fileOf(futureGuid)));
  EXPECT_FALSE(QFile::exists(fileOf(ftpGuid) + ".corrupt"));
}

TEST_F(ProfileManagerTest, AnUnreadableProfileFileIsKeptAside) {
  const QString goodGuid = ProfileManager::makeGUID();
  writePlist(goodGuid + ".plist", {{"serializationKey", "cpProfile"}, {"key", goodGuid}});
  const struct {
    const char *name;
    QByteArray bytes;
  } cases[] = {
      {"garbage", "<?xml version=\"1.0\"?><plist><dict><key>serial"},
      {"array", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString badGuid = ProfileManager::makeGUID();
    writeRaw(badGuid + ".plist", c.bytes);
    ProfileManager store(loader);
    store.readPreferences();
    EXPECT_EQ(store.guids(), QStringList{goodGuid});
    EXPECT_FALSE(QFile::exists(fileOf(badGuid)));
    QFile kept(fileOf(badGuid) + ".corrupt");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), c.bytes);
  }
}

TEST_F(ProfileManagerTest, ButtonConfigIsNeverReadAsAProfile) {
  writeRaw("ButtonConfig.plist", "not a profile at all");
  ProfileManager store(loader);
  store.readPreferences();
  EXPECT_TRUE(store.guids().isEmpty());
  EXPECT_TRUE(QFile::exists(QDir(folder()).filePath("ButtonConfig.plist")));
  EXPECT_FALSE(QFile::exists(QDir(folder()).filePath("ButtonConfig.plist.corrupt")));
}

TEST_F(ProfileManagerTest, OldProfilesAreRegisteredUnderNewGuids) {
  ProfileManager store(loader);
  const QMap<QString, QString> map = store.processOldProfilesInPreferences({
      QVariantMap{{"serializationKey", "fpProfile"}, {"key", "1"}, {"filePath", "/tmp/a"}},
      QVariantMap{{"serializationKey", "ytProfile"}, {"key", "2"}},
      QVariantMap{{"serializationKey", "fpProfile"}, {"key", "3"}, {"filePath", "/tmp/a"}},
      QVariantMap{{"serializationKey", "cpProfile"}, {"key", "4"}},
  });
  EXPECT_EQ(map.keys(), (QStringList{"1", "3", "4"}));
  EXPECT_EQ(map.value("1"), map.value("3"));
  EXPECT_NE(map.value("1"), map.value("4"));
  EXPECT_TRUE(QFile::exists(fileOf(map.value("4"))));
}

// A share thread signs in and stores the account in the profile while the GUI thread works with
// the store; the last change must be the one on disk.
TEST_F(ProfileManagerTest, ChangesFromAnotherThreadEndOnDisk) {
  ProfileManager store(loader);
  auto hostora = hostoraProfile();
  const QString guid = store.registerShareProfile(hostora);
  std::thread shareThread([&] {
    for (int i = 0; i < 200; ++i) hostora->setUserName(QString("user%1").arg(i));
  });
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(store.guidForProfile(*hostora), guid);
    store.writeProfileFiles();
  }
  shareThread.join();
  EXPECT_EQ(readFile(fileOf(guid)).value("userName").toString(), "user199");
}

TEST_F(ProfileManagerTest, AProfileOutlivingItsStoreCanStillChange) {
  auto save = fileProfile("/tmp/a");
  QString guid;
  {
    ProfileManager store(loader);
    guid = store.registerShareProfile(save);
  }
  QFile::remove(fileOf(guid));
  save->setFilePath("/tmp/after");
  EXPECT_FALSE(QFile::exists(fileOf(guid)));
}

TEST(ProfileManagerGuid, RecognisesOnlyTheGuidForm) {
  EXPECT_TRUE(ProfileManager::isGUID(ProfileManager::makeGUID()));
  EXPECT_TRUE(ProfileManager::isGUID("0A1B2C3D-4E5F-6789-ABCD-EF0123456789"));
  EXPECT_TRUE(ProfileManager::isGUID("0a1b2c3d-4e5f-6789-abcd-ef0123456789"));
  for (const char *bad : {"", "ButtonConfig", "0A1B2C3D-4E5F-6789-ABCD-EF012345678",
                          "0A1B2C3D-4E5F-6789-ABCD-EF01234567890", "0A1B2C3D/4E5F-6789-ABCD-EF0123456789",
                          "../1B2C3D-4E5F-6789-ABCD-EF0123456789", "0A1B2C3D-4E5F-6789-ABCD-EF012345678G"}) {
    EXPECT_FALSE(ProfileManager::isGUID(bad)) << bad;
  }
}

TEST(ProfileLoaderTest, RegistrationRejectsDuplicatesAndUnknownNames) {
  ProfileLoader loader;
  auto make = [](const QVariantMap &d) -> Profile::Ptr { return std::make_shared<CopyProfile>(d); };
  auto makeDefault = [] { return CopyProfile::defaultProfile(); };
  EXPECT_TRUE(loader.registerProfileClass(CopyProfile::staticProfileClass(), make, makeDefault));
  EXPECT_FALSE(loader.registerProfileClass(CopyProfile::staticProfileClass(), make, makeDefault));

  ProfileClass unknown = CopyProfile::staticProfileClass();
  unknown.serializationKey = "xyProfile";
  EXPECT_FALSE(loader.registerProfileClass(unknown, make, makeDefault));
  ProfileClass wrongHandler = *knownProfileClass("ckProfile");
  wrongHandler.shareHandlerName = "CopyShareHandler2";
  EXPECT_FALSE(loader.registerProfileClass(wrongHandler, make, makeDefault));
  EXPECT_FALSE(loader.registerProfileClass(*knownProfileClass("ckProfile"), nullptr, makeDefault));
  EXPECT_EQ(loader.registeredKeys(), QStringList{"cpProfile"});
  EXPECT_EQ(loader.newProfileWithInfo({}, "ckProfile"), nullptr);
}

TEST(ProfileLoaderTest, KnowsEveryDestinationInOrder) {
  QStringList keys, handlers;
  for (const ProfileClass &known : knownProfileClasses()) {
    keys << known.serializationKey;
    handlers << known.shareHandlerName;
  }
  EXPECT_EQ(keys, (QStringList{"ckProfile", "cpProfile", "fbProfile", "fpProfile", "flickrProfile",
                               "hrProfile", "ytProfile", "twtProfile", "hvnPhotobucketProfile",
                               "everNoteProfile"}));
  EXPECT_EQ(handlers,
            (QStringList{"FTPShareHandler", "CopyShareHandler2", "FacebookShareHandler",
                         "FileShareHandler2", "FlickrShareHandler2", "HostoraShareHandler2",
                         "YoutubeShareHandler", "TwitterShareHandler", "PhotoBucketShareHandler",
                         "EvernoteShareHandler"}));
  EXPECT_EQ(ProfileLoader::shared().registeredKeys(),
            (QStringList{"cpProfile", "fpProfile", "hrProfile"}));
}

}  // namespace
}  // namespace vesk
