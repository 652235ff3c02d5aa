/*
 * Tests the store that keeps each share profile in a property list file of its own, named by the
 * profile's GUID, in the profile folder of a temporary home, together with the loader that maps
 * serialization keys to registered profile classes. The fixture registers the two sample classes
 * with one loader, and each test builds one or more ProfileManager objects on it. Registering a
 * profile writes the files, changing a registered profile rewrites its file, and readPreferences
 * rebuilds profiles from the files. The tests cover round trips, GUID reuse for equal profiles,
 * bad keys, unknown classes, corrupt or unreadable files, migration of old profiles and changes
 * from another thread.
 */
#include "SampleProfile.h"
#include "platform/PropertyList.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "support/ChildProcess.h"
#include "support/TableRows.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>
#include <thread>

namespace vesk {
namespace {

// The registrations are checked in the constructor, so every test starts with both sample classes
// known to the loader.
class ProfileManagerTest : public ::testing::Test {
 protected:
  ProfileManagerTest() {
    EXPECT_TRUE(loader.registerProfileClass<test::SampleProfile>());
    EXPECT_TRUE(loader.registerProfileClass<test::OnlineSampleProfile>());
  }

  QString folder() const { return ProfileManager::pathToProfileFolder(); }
  // Profile files sit directly in the folder, each named by its GUID with a .plist suffix.
  QString fileOf(const QString &guid) const { return QDir(folder()).filePath(guid + ".plist"); }
  QVariantMap readFile(const QString &path) const {
    auto read = PropertyList::readFile(path);
    // A file that fails to parse reads as an empty map, so a later value() lookup yields an empty
    // result instead of stopping the test.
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
    // Hidden entries are listed as well, so any dot-file the store leaves in the folder changes
    // the list.
    return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  test::TempHome home;
  ProfileLoader loader;
};

using test::OnlineSampleProfile;
using test::SampleProfile;

// Profiles built with the same folder compare equal and those with different folders do not, which
// the GUID reuse tests rely on.
std::shared_ptr<SampleProfile> sampleProfile(const QString &folder) {
  auto profile = std::make_shared<SampleProfile>();
  profile->setFolder(folder);
  profile->setIsEmbed(true);
  return profile;
}

TEST_F(ProfileManagerTest, ProfilesRoundTripThroughTheirFiles) {
  const std::vector<Profile::Ptr> profiles{sampleProfile("~/Shots"),
                                           OnlineSampleProfile::defaultProfile(),
                                           sampleProfile("/tmp/other"),
                                           SampleProfile::defaultProfile()};
  QStringList guids;
  {
    ProfileManager store(loader);
    // The store is destroyed before the files are examined, so they are checked as the store left
    // them.
    for (const auto &profile : profiles) guids << store.registerShareProfile(profile);
  }
  // Every registration must get a GUID of its own, since no two of the four profiles are equal.
  ASSERT_EQ(QSet<QString>(guids.begin(), guids.end()).size(), 4);

  struct stat folderInfo {};
  ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &folderInfo), 0);
  // The folder must be open to its owner alone (0700) and each file readable and writable by its
  // owner alone (0600).
  EXPECT_EQ(folderInfo.st_mode & 0777, 0700u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(guids[i].toStdString());
    EXPECT_TRUE(ProfileManager::isGUID(guids[i]));
    EXPECT_EQ(guids[i], guids[i].toUpper());
    struct stat fileInfo {};
    ASSERT_EQ(::stat(QFile::encodeName(fileOf(guids[i])).constData(), &fileInfo), 0);
    EXPECT_EQ(fileInfo.st_mode & 0777, 0600u);
    const QVariantMap stored = readFile(fileOf(guids[i]));
    // Each file records its own GUID under key, its class's serializationKey and version 1.
    EXPECT_EQ(stored.value("key").toString(), guids[i]);
    EXPECT_EQ(stored.value("serializationKey").toString(), profiles[i]->serializationKey());
    EXPECT_EQ(stored.value("version").toInt(), 1);
  }
  ProfileManager reread(loader);
  reread.readPreferences();
  EXPECT_EQ(reread.guids().size(), 4);
  for (int i = 0; i < 4; ++i) {
    const Profile::Ptr loaded = reread.profileForGUID(guids[i]);
    ASSERT_TRUE(loaded) << i;
    EXPECT_TRUE(loaded->isEqual(*profiles[i])) << i;
    // The loader must rebuild the same concrete class, not just a profile that compares equal.
    EXPECT_EQ(typeid(*loaded), typeid(*profiles[i])) << i;
  }
  EXPECT_EQ(std::static_pointer_cast<SampleProfile>(reread.profileForGUID(guids[0]))->folder(),
            "~/Shots");
}

TEST_F(ProfileManagerTest, RegisteringAnEqualProfileReusesItsGuidAndWritesNothingNew) {
  ProfileManager store(loader);
  const QString first = store.registerShareProfile(sampleProfile("/tmp/a"));
  const QStringList before = folderEntries();
  auto equal = sampleProfile("/tmp/a");
  // An equal profile gets the GUID already given out and no file is added; the store keeps the
  // first profile object, not the new one.
  EXPECT_EQ(store.registerShareProfile(equal), first);
  EXPECT_EQ(folderEntries(), before);
  EXPECT_NE(store.profileForGUID(first), equal);
  EXPECT_NE(store.registerShareProfile(sampleProfile("/tmp/b")), first);
  // A null profile is not registered and yields an empty GUID.
  EXPECT_TRUE(store.registerShareProfile(nullptr).isEmpty());
}

TEST_F(ProfileManagerTest, ChangingASettingRewritesTheFiles) {
  ProfileManager store(loader);
  auto save = sampleProfile("/tmp/a");
  const QString saveGuid = store.registerShareProfile(save);
  const QString copyGuid = store.registerShareProfile(OnlineSampleProfile::defaultProfile());
  // The second file is removed so that its coming back shows that a change to the other profile
  // rewrote every file.
  QFile::remove(fileOf(copyGuid));
  save->setFolder("/tmp/changed");
  EXPECT_EQ(readFile(fileOf(saveGuid)).value("folder").toString(), "/tmp/changed");
  EXPECT_EQ(readFile(fileOf(copyGuid)).value("key").toString(), copyGuid);
}

TEST_F(ProfileManagerTest, ProfileFromDictionaryReturnsTheRegisteredEqualProfile) {
  ProfileManager store(loader);
  auto registered = sampleProfile("/tmp/a");
  store.registerShareProfile(registered);
  // A dictionary equal to the registered profile's own resolves to that very object, while a
  // changed setting builds a new profile.
  QVariantMap snapshot = ProfileManager::dictionaryFromProfile(*sampleProfile("/tmp/a"));
  EXPECT_EQ(*store.profileFromDictionary(snapshot), registered);
  snapshot["folder"] = "/tmp/other";
  const auto built = store.profileFromDictionary(snapshot);
  ASSERT_TRUE(built);
  EXPECT_NE(*built, registered);
  EXPECT_EQ(std::static_pointer_cast<SampleProfile>(*built)->folder(), "/tmp/other");
  // ckProfile is not registered with this loader, so it fails like nonsense and the empty key, all
  // reporting Unknown; a dictionary with no key fails too.
  test::forEachRow({"ckProfile", "nonsense", ""}, [&](const char *key) {
    snapshot["serializationKey"] = key;
    const auto unknown = store.profileFromDictionary(snapshot);
    ASSERT_FALSE(unknown) << key;
    EXPECT_EQ(unknown.error().kind, RegistryError::Kind::Unknown);
  });
  snapshot.remove("serializationKey");
  EXPECT_FALSE(store.profileFromDictionary(snapshot));
}

// The "key" inside a file names the file the profile is written back to, so only a GUID is taken.
TEST_F(ProfileManagerTest, AKeyThatIsNoGuidFallsBackToTheFileName) {
  const QString fileGuid = ProfileManager::makeGUID();
  const QString innerGuid = ProfileManager::makeGUID();
  // A path-like key, an absolute path and a missing key fall back to the file name as the GUID;
  // only a key that is itself a GUID replaces it. Swapping the first character for B, C or D keeps
  // each file name a valid GUID.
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
  test::forEachRow(cases, [&](const Case &c) {
    // The folder is emptied for each row so only that row's file is read.
    QDir(folder()).removeRecursively();
    QVariantMap dictionary{{"serializationKey", "smpProfile"}, {"version", 1},
                           {"folder", QString("/tmp/") + c.name}};
    if (c.key.isValid()) dictionary["key"] = c.key;
    writePlist(c.fileName + ".plist", dictionary);

    ProfileManager store(loader);
    store.readPreferences();
    EXPECT_EQ(store.guids(), QStringList{c.expectedGuid});
    // Writing back must not follow the key to a path outside the folder, and must place the file
    // under the chosen GUID.
    ASSERT_TRUE(store.writeProfileFiles());
    EXPECT_FALSE(QFile::exists(QDir(folder()).filePath("../../escaped.plist")));
    EXPECT_FALSE(QFile::exists("/tmp/escaped.plist"));
    EXPECT_TRUE(QFile::exists(fileOf(c.expectedGuid)));
  });
}

TEST_F(ProfileManagerTest, AFileOfAClassNotBuiltIsKeptUntouchedAndSkipped) {
  const QString ftpGuid = ProfileManager::makeGUID();
  const QString futureGuid = ProfileManager::makeGUID();
  // Neither ckProfile nor hologramProfile is registered here, so neither file can be built into a
  // profile.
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
  // This write of every registered profile must leave both unknown files in place, the first byte
  // for byte, and must not rename either as corrupt.
  store.registerShareProfile(OnlineSampleProfile::defaultProfile());   // writes every registered profile

  ASSERT_TRUE(ftpFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(ftpFile.readAll(), ftpBytes);
  EXPECT_TRUE(QFile::exists(fileOf(futureGuid)));
  EXPECT_FALSE(QFile::exists(fileOf(ftpGuid) + ".corrupt"));
}

TEST_F(ProfileManagerTest, AnUnreadableProfileFileIsKeptAside) {
  const QString goodGuid = ProfileManager::makeGUID();
  // A readable profile beside the bad file shows that reading goes on past it.
  writePlist(goodGuid + ".plist", {{"serializationKey", "onlineProfile"}, {"key", goodGuid}});
  const struct {
    const char *name;
    QByteArray bytes;
  } cases[] = {
      {"garbage", "<?xml version=\"1.0\"?><plist><dict><key>serial"},
      {"array", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
  };
  // One row is truncated XML, the other a valid plist whose root is an array rather than a
  // dictionary.
  test::forEachRow(cases, [&](const auto &c) {
    const QString badGuid = ProfileManager::makeGUID();
    writeRaw(badGuid + ".plist", c.bytes);
    ProfileManager store(loader);
    store.readPreferences();
    EXPECT_EQ(store.guids(), QStringList{goodGuid});
    // The bad file is renamed with a .corrupt suffix and keeps its bytes, so it is neither read
    // again nor lost.
    EXPECT_FALSE(QFile::exists(fileOf(badGuid)));
    QFile kept(fileOf(badGuid) + ".corrupt");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), c.bytes);
  });
}

// A profile file that cannot be read now (no permission, a link to a device) may be fine: it was
// kept aside as corrupt, and the destination's account was gone for good. It is left as it is, and
// read once it can be.
TEST_F(ProfileManagerTest, AProfileFileThatCannotBeReadIsLeftAsItIs) {
  // Root reads every file: the test runs again without that power.
  if (const auto child = test::runCurrentTestWithoutRoot()) {
    // runCurrentTestWithoutRoot returns a status only to the parent run, which checks nothing
    // else; the cases below run where it returns none.
    EXPECT_EQ(*child, 0);
    return;
  }
  const struct {
    const char *name;
    std::function<void(const QString &path)> spoil;
    std::function<void(const QString &path)> mend;  // none: stays unreadable
  } cases[] = {
      {"no read permission", [](const QString &path) { QFile::setPermissions(path, {}); },
       [](const QString &path) {
         QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
       }},
      {"a link to /dev/zero",
       [](const QString &path) {
         QFile::remove(path);
         QFile::link("/dev/zero", path);
       },
       {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QDir(folder()).removeRecursively();
    const QString guid = ProfileManager::makeGUID();
    writePlist(guid + ".plist", {{"serializationKey", "onlineProfile"}, {"key", guid}});
    c.spoil(fileOf(guid));
    {
      ProfileManager store(loader);
      store.readPreferences();
      EXPECT_TRUE(store.guids().isEmpty());
      // The write of every profile must not replace, move or mark as corrupt the file that could
      // not be read.
      store.registerShareProfile(OnlineSampleProfile::defaultProfile());  // writes its profiles
    }
    EXPECT_FALSE(QFile::exists(fileOf(guid) + ".corrupt"));
    // The file, or the link that stands in its place, is still there.
    EXPECT_TRUE(QFileInfo(fileOf(guid)).exists() || QFileInfo(fileOf(guid)).isSymLink());
    if (!c.mend) continue;
    // Once the file is readable again, a new store reads the profile under its original GUID.
    c.mend(fileOf(guid));
    ProfileManager store(loader);
    store.readPreferences();
    EXPECT_TRUE(store.guids().contains(guid));
  }
}

TEST_F(ProfileManagerTest, ButtonConfigIsNeverReadAsAProfile) {
  // ButtonConfig.plist has no GUID name, so despite its garbage it is neither parsed nor renamed
  // as corrupt.
  writeRaw("ButtonConfig.plist", "not a profile at all");
  ProfileManager store(loader);
  store.readPreferences();
  EXPECT_TRUE(store.guids().isEmpty());
  EXPECT_TRUE(QFile::exists(QDir(folder()).filePath("ButtonConfig.plist")));
  EXPECT_FALSE(QFile::exists(QDir(folder()).filePath("ButtonConfig.plist.corrupt")));
}

TEST_F(ProfileManagerTest, OldProfilesAreRegisteredUnderNewGuids) {
  ProfileManager store(loader);
  // The old entries carry short keys. ytProfile is not registered, so key 2 gets no entry, while
  // keys 1 and 3 describe equal profiles and share one new GUID.
  const QMap<QString, QString> map = store.processOldProfilesInPreferences({
      QVariantMap{{"serializationKey", "smpProfile"}, {"key", "1"}, {"folder", "/tmp/a"}},
      QVariantMap{{"serializationKey", "ytProfile"}, {"key", "2"}},
      QVariantMap{{"serializationKey", "smpProfile"}, {"key", "3"}, {"folder", "/tmp/a"}},
      QVariantMap{{"serializationKey", "onlineProfile"}, {"key", "4"}},
  });
  EXPECT_EQ(map.keys(), (QStringList{"1", "3", "4"}));
  EXPECT_EQ(map.value("1"), map.value("3"));
  EXPECT_NE(map.value("1"), map.value("4"));
  // Migrated profiles are written to disk under their new GUIDs.
  EXPECT_TRUE(QFile::exists(fileOf(map.value("4"))));
}

// A share thread signs in and stores the account in the profile while the GUI thread works with
// the store; the last change must be the one on disk.
TEST_F(ProfileManagerTest, ChangesFromAnotherThreadEndOnDisk) {
  ProfileManager store(loader);
  auto sample = sampleProfile("/tmp/start");
  const QString guid = store.registerShareProfile(sample);
  // The thread changes the profile through its setter while this loop looks up its GUID and writes
  // files; the file must end with the last folder set, folder199.
  std::thread shareThread([&] {
    for (int i = 0; i < 200; ++i) sample->setFolder(QString("folder%1").arg(i));
  });
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(store.guidForProfile(*sample), guid);
    store.writeProfileFiles();
  }
  shareThread.join();
  EXPECT_EQ(readFile(fileOf(guid)).value("folder").toString(), "folder199");
}

ino_t inodeOf(const QString &path) {
  struct stat info {};
  // A path that cannot be examined gives 0, which the first check rules out for the first file.
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Every write places a new file (a new inode): a profile whose contents did not change keeps its
// file, a changed one is written.
TEST_F(ProfileManagerTest, OnlyProfilesThatChangedAreWrittenAgain) {
  ProfileManager store(loader);
  auto first = sampleProfile("/tmp/first");
  const QString firstGuid = store.registerShareProfile(first);
  const ino_t firstFile = inodeOf(fileOf(firstGuid));
  ASSERT_NE(firstFile, 0u);

  // Registering a second profile writes the files again, yet the first file keeps its inode, so it
  // was not rewritten.
  const QString secondGuid = store.registerShareProfile(OnlineSampleProfile::defaultProfile());
  EXPECT_TRUE(QFile::exists(fileOf(secondGuid)));
  const ino_t secondFile = inodeOf(fileOf(secondGuid));
  EXPECT_EQ(inodeOf(fileOf(firstGuid)), firstFile);

  first->setFolder("/tmp/changed");
  // The changed setting replaces the first file, giving it a new inode, while the untouched second
  // file keeps its own.
  EXPECT_NE(inodeOf(fileOf(firstGuid)), firstFile);
  EXPECT_EQ(readFile(fileOf(firstGuid)).value("folder").toString(), "/tmp/changed");
  EXPECT_EQ(inodeOf(fileOf(secondGuid)), secondFile);
}

TEST_F(ProfileManagerTest, AProfileOutlivingItsStoreCanStillChange) {
  auto save = sampleProfile("/tmp/a");
  QString guid;
  {
    ProfileManager store(loader);
    guid = store.registerShareProfile(save);
  }
  // With the store destroyed, the change to the profile that follows writes no file back.
  QFile::remove(fileOf(guid));
  save->setFolder("/tmp/after");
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

TEST(ProfileLoaderTest, RegistrationRejectsDuplicatesAndIncompleteClasses) {
  ProfileLoader loader;
  ASSERT_TRUE(loader.registerProfileClass<SampleProfile>());

  // Each variant starts from the online class's valid description and spoils one thing: a key
  // taken by SampleProfile, its class name, no handler name, or no factory.
  ProfileClass sameKey = OnlineSampleProfile::staticProfileClass();
  sameKey.serializationKey = "smpProfile";
  ProfileClass sameClass = OnlineSampleProfile::staticProfileClass();
  sameClass.className = "SampleProfile";
  ProfileClass noHandler = OnlineSampleProfile::staticProfileClass();
  noHandler.shareHandlerName.clear();
  ProfileClass noFactory = OnlineSampleProfile::staticProfileClass();
  noFactory.make = nullptr;
  const struct {
    const char *name;
    std::expected<void, RegistryError> result;
    RegistryError::Kind kind;
  } cases[] = {
      {"same class again", loader.registerProfileClass<SampleProfile>(),
       RegistryError::Kind::Duplicate},
      {"another class under a taken key", loader.registerProfileClass(sameKey),
       RegistryError::Kind::Duplicate},
      {"a taken class name", loader.registerProfileClass(sameClass),
       RegistryError::Kind::Duplicate},
      {"no handler name", loader.registerProfileClass(noHandler), RegistryError::Kind::Incomplete},
      {"no factory", loader.registerProfileClass(noFactory), RegistryError::Kind::Incomplete},
  };
  test::forEachRow(cases, [&](const auto &c) {
    ASSERT_FALSE(c.result);
    EXPECT_EQ(c.result.error().kind, c.kind);
  });
  // None of the rejected registrations leaves a trace: only the first key is registered.
  EXPECT_EQ(loader.registeredKeys(), QStringList{"smpProfile"});
}

// A mistyped key is an error the caller can see, never an empty profile to dereference.
TEST(ProfileLoaderTest, LookupsOfAnUnregisteredKeyAreErrors) {
  ProfileLoader loader;
  ASSERT_TRUE(loader.registerProfileClass<SampleProfile>());
  // Keys differing by case or by a trailing space are unknown, like the empty and the unregistered
  // key; every lookup fails, and the error names the key it was given.
  test::forEachRow({"smpprofile", "smpProfile ", "", "ckProfile"}, [&](const char *key) {
    const auto made = loader.newProfileWithInfo({}, key);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().kind, RegistryError::Kind::Unknown);
    EXPECT_EQ(made.error().name, key);
    EXPECT_FALSE(loader.defaultProfile(key));
    EXPECT_FALSE(loader.profileClass(key));
    EXPECT_FALSE(loader.addDefaultButton(key));
  });
  // A registered key builds its class with the settings of the dictionary.
  const auto made = loader.newProfileWithInfo({{"folder", "/x"}}, "smpProfile");
  ASSERT_TRUE(made);
  EXPECT_EQ(std::static_pointer_cast<SampleProfile>(*made)->folder(), "/x");
}

}  // namespace
}  // namespace vesk
