/*
 * Checks, in a temporary home directory, how button models compare and decode and how the button
 * list is written to its keyed-archive file and read back. Each fixture registers two sample
 * profile classes and two default buttons with one loader and builds one profile manager over it.
 * `reread` then reads the file through a fresh manager to show what a later start would find. The
 * tests cover round trips, skipped writes of unchanged lists, installing defaults, keeping
 * unusable files aside, refusing to replace things that are not files or lists too large to read
 * back, and the add, delete, move and update notifications.
 */
#include "SampleProfile.h"
#include "core/NotificationNames.h"
#include "platform/KeyedArchive.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "sharing/ButtonConfigManager.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "support/TableRows.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace vesk {
namespace {

// Builds a button whose guid is null when `guid` is nullptr, so tests can tell an absent guid
// apart from any given one; the icon defaults to bSave.
ButtonModel button(const char *name, const char *guid, const char *icon = "bSave") {
  ButtonModel model(guid ? QString::fromUtf8(guid) : QString());
  model.setName(name);
  model.setIconPath(icon);
  return model;
}

// Flattens buttons to "name/guid" strings so one assertion compares both order and content; a
// button without a guid gives "Name/".
QStringList names(const QList<ButtonModel> &buttons) {
  QStringList result;
  for (const ButtonModel &b : buttons) result << b.name() + "/" + b.profileGuid();
  return result;
}

class ButtonConfigManagerTest : public ::testing::Test {
 protected:
  // Registers both sample classes and two default buttons: the online one with its own profile
  // factory, title and table name, the sample one with only its key. Later tests expect these two
  // defaults in this order.
  ButtonConfigManagerTest() {
    EXPECT_TRUE(loader.registerProfileClass<test::SampleProfile>());
    EXPECT_TRUE(loader.registerProfileClass<test::OnlineSampleProfile>());
    EXPECT_TRUE(loader.addDefaultButton(
        "onlineProfile", [] { return test::OnlineSampleProfile::defaultProfile(); }, "Share online",
        "Localizable"));
    EXPECT_TRUE(loader.addDefaultButton("smpProfile"));
  }

  QString configPath() const { return ButtonConfigManager::pathToButtonConfigPersistenceFile(); }
  // Reads the file through a new manager, as the next start would, so a test sees what was
  // persisted rather than what a manager holds in memory.
  QList<ButtonModel> reread() {
    ButtonConfigManager fresh;
    fresh.readPreferences(profiles);
    return fresh.buttons();
  }

  // Declared first, so the temporary home is built before the loader and profile manager and,
  // since members are destroyed in reverse order, outlives them.
  test::TempHome home;
  ProfileLoader loader;
  ProfileManager profiles{loader};
};

TEST(ButtonModelTest, EqualityNeedsAllThreeValuesPresentAndEqual) {
  const ButtonModel reference = button("Save", "G1", "bSave");
  // Each row gives the expected results of isEqual and matches against the reference; a difference
  // in any of icon, name or guid fails both.
  struct Case {
    const char *name;
    ButtonModel other;
    bool equal, matches;
  } cases[] = {
      {"same", button("Save", "G1", "bSave"), true, true},
      {"other icon", button("Save", "G1", "bCopy"), false, false},
      {"other name", button("Keep", "G1", "bSave"), false, false},
      {"other guid", button("Save", "G2", "bSave"), false, false},
      {"no guid", button("Save", nullptr, "bSave"), false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reference.isEqual(c.other), c.equal);
    EXPECT_EQ(reference.matches(c.other), c.matches);
  }
  const ButtonModel noGuid = button("Save", nullptr);
  EXPECT_FALSE(noGuid.isEqual(noGuid));   // an absent value equals nothing
  // Unlike isEqual, matches pairs two buttons whose guids are both null.
  EXPECT_TRUE(noGuid.matches(button("Save", nullptr)));
  // description joins name and guid with a colon, so Save and G1 give "Save:G1".
  EXPECT_EQ(reference.description(), "Save:G1");
}

TEST(ButtonModelTest, LegacyArchiveDecodesWithTheOldProfileNumber) {
  // An old archive carries a numeric profileId instead of a guid. It decodes with a null guid and
  // the number kept, and copy() drops the number.
  const QVariant archived = QVariant::fromValue(ArchivedObject{
      "ButtonModel", {}, {{"name", "Old"}, {"iconPath", "bFTP"}, {"profileId", 7}}});
  // The round trip goes through KeyedArchive as XML under the ButtonConfiguration root key, so
  // decode sees fields in their archived form.
  auto data = KeyedArchive::toData(QVariantList{archived}, PlistFormat::Xml, "ButtonConfiguration");
  ASSERT_TRUE(data);
  auto root = KeyedArchive::fromData(*data, "ButtonConfiguration");
  ASSERT_TRUE(root);
  const std::optional<ButtonModel> decoded = ButtonModel::decode(root->toList().value(0));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->name(), "Old");
  EXPECT_TRUE(decoded->profileGuid().isNull());
  EXPECT_EQ(decoded->legacyProfileId(), 7);
  EXPECT_FALSE(decoded->copy().legacyProfileId());
}

TEST_F(ButtonConfigManagerTest, ButtonConfigRoundTrips) {
  const QList<ButtonModel> buttons{button("One", "G1"), button("No guid", nullptr, "bCopy"),
                                   button("Three", "G3", "bShare")};
  {
    // Leaving the block destroys the manager before the file is opened, so only what reached the
    // disk is checked.
    ButtonConfigManager manager;
    manager.setButtons(buttons);
  }
  QFile file(configPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("<?xml"));
  EXPECT_TRUE(bytes.contains("NSKeyedArchiver"));
  // The guidless middle button comes back in its place with an empty guid.
  EXPECT_EQ(names(reread()), names(buttons));
}

TEST_F(ButtonConfigManagerTest, ASecondReadAppendsNothing) {
  ButtonConfigManager manager;
  manager.setButtons({button("One", "G1"), button("Two", nullptr)});
  // A second manager reads what the first wrote. The file is then removed, so the next read writes
  // the in-memory list back, and a third read of that unchanged file must not add the buttons a
  // second time.
  ButtonConfigManager fresh;
  fresh.readPreferences(profiles);
  QFile::remove(configPath());
  fresh.readPreferences(profiles);   // file gone: the list is written
  fresh.readPreferences(profiles);   // unchanged file: nothing appended
  EXPECT_EQ(names(fresh.buttons()), (QStringList{"One/G1", "Two/"}));
  EXPECT_TRUE(QFile::exists(configPath()));
}

// Each write places a new file (a new inode): a start that reads an unchanged list leaves its file
// alone; a change, or a file gone since, is written.
TEST_F(ButtonConfigManagerTest, AnUnchangedListIsNotWrittenAgain) {
  // Inode of the button file, or 0 when stat fails. Each write places a new file, so a changed
  // inode shows that a write happened.
  const auto inode = [this] {
    struct stat info {};
    return ::stat(QFile::encodeName(configPath()).constData(), &info) == 0 ? info.st_ino : 0;
  };
  ButtonConfigManager manager;
  manager.setButtons({button("One", "G1"), button("Two", nullptr)});
  const ino_t written = inode();
  ASSERT_NE(written, 0u);
  // Persisting the same list again keeps the inode, so nothing was written.
  manager.persistPreferences();
  EXPECT_EQ(inode(), written);

  ButtonConfigManager restarted;
  // A new manager that reads an unchanged file does not rewrite it.
  restarted.readPreferences(profiles);
  EXPECT_EQ(inode(), written);
  restarted.setButtons({button("One", "G1")});
  EXPECT_NE(inode(), written);
  EXPECT_EQ(names(reread()), QStringList{"One/G1"});

  ASSERT_TRUE(QFile::remove(configPath()));
  // With the file gone, reading writes the list the manager holds, here the single button.
  restarted.readPreferences(profiles);
  EXPECT_EQ(names(reread()), QStringList{"One/G1"});
}

TEST_F(ButtonConfigManagerTest, EqualButtonsSurviveARestart) {
  ButtonConfigManager manager;
  // Equal buttons stay as separate entries, in order, and are not merged.
  manager.setButtons({button("A", "GA"), button("B", "GB"), button("A", "GA")});
  EXPECT_EQ(names(reread()), (QStringList{"A/GA", "B/GB", "A/GA"}));
}

TEST_F(ButtonConfigManagerTest, FirstRunWritesDefaultButtonsWhoseGuidsNameTheProfileFiles) {
  ButtonConfigManager manager;
  // Makes one button per registered default, in registration order, each with a profile file of
  // its own.
  manager.installDefaultButtons(profiles);

  const QList<ButtonModel> buttons = manager.buttons();
  ASSERT_EQ(buttons.size(), 2);
  const struct {
    const char *name, *icon, *key;
  } expected[] = {{"Share online", "bOnline", "onlineProfile"}, {"Sample", "bSample", "smpProfile"}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(buttons[i].name(), expected[i].name);
    EXPECT_EQ(buttons[i].iconPath(), expected[i].icon);
    // Each guid names a .plist in the profile folder whose serializationKey is the default's key
    // and whose key is that same guid.
    ASSERT_TRUE(ProfileManager::isGUID(buttons[i].profileGuid()));
    const QString file =
        QDir(ProfileManager::pathToProfileFolder()).filePath(buttons[i].profileGuid() + ".plist");
    auto stored = PropertyList::readFile(file);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->toMap().value("serializationKey").toString(), expected[i].key);
    EXPECT_EQ(stored->toMap().value("key").toString(), buttons[i].profileGuid());
  }
  // The class's default profile unless the button brings its own.
  auto sample =
      std::dynamic_pointer_cast<test::SampleProfile>(profiles.profileForGUID(buttons[1].profileGuid()));
  ASSERT_TRUE(sample);
  // The sample default was added without a factory, and its profile has the folder ~/Samples.
  EXPECT_EQ(sample->folder(), "~/Samples");

  // The next start finds the same buttons and profiles.
  ProfileManager nextStart(loader);
  nextStart.readPreferences();
  EXPECT_EQ(names(reread()), names(buttons));
  // Each button's guid must resolve to a profile that the second manager read from disk.
  for (const ButtonModel &b : buttons) EXPECT_TRUE(nextStart.profileForGUID(b.profileGuid()));
}

// Wraps fields as an archived object of `className`, with the class chain className then NSObject,
// to hand-build files that the manager must reject or skip.
QVariant archivedButton(const QVariantMap &fields, const QString &className = "ButtonModel") {
  return QVariant::fromValue(ArchivedObject{className, {className, "NSObject"}, fields});
}

QByteArray archiveOf(const QVariant &root) {
  // Archives `root` as the button file stores it. On failure the test is marked failed and empty
  // bytes are returned.
  auto data = KeyedArchive::toData(root, PlistFormat::Xml, "ButtonConfiguration");
  EXPECT_TRUE(data);
  return data ? *data : QByteArray();
}

// A file that does not parse, or parses into nothing usable, is kept aside for the user and the
// default buttons take its place; it is never overwritten with an empty list.
TEST_F(ButtonConfigManagerTest, AnUnusableButtonConfigIsKeptAsideAndDefaultsInstalled) {
  const struct {
    const char *name;
    QByteArray bytes;
  } cases[] = {
      {"does not parse", "<?xml version=\"1.0\"?><plist><dict><key>$top"},
      {"root is not a list", archiveOf(QVariantMap{{"a", "b"}})},
      {"buttons of another class", archiveOf(QVariantList{archivedButton({{"name", "A"}}, "Other"),
                                                          archivedButton({{"name", "B"}}, "Other")})},
      {"every button wrongly typed",
       archiveOf(QVariantList{archivedButton({{"name", 42}, {"profileGuid", "G"}}),
                              archivedButton({{"name", "B"}, {"profileGuid", QVariantList{}}})})},
      {"blank buttons", archiveOf(QVariantList{archivedButton({})})},
  };
  test::forEachRow(cases, [&](const auto &c) {
    // Each row starts from an empty profile folder, so the defaults' profile files are made
    // afresh, and then writes the row's bytes as the button file.
    QDir(ProfileManager::pathToProfileFolder()).removeRecursively();
    QDir().mkpath(ProfileManager::pathToProfileFolder());
    {
      QFile file(configPath());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.bytes);
    }
    ButtonConfigManager manager;
    manager.readPreferences(profiles);
    // Every row ends with the two defaults, the online one first. The original bytes sit unchanged
    // beside the file under .corrupt, and the new list was persisted, so a reread gives the same
    // buttons.
    EXPECT_EQ(names(manager.buttons()).size(), 2);
    EXPECT_EQ(manager.buttons().value(0).name(), "Share online");
    QFile kept(configPath() + ".corrupt");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), c.bytes);
    EXPECT_EQ(names(reread()), names(manager.buttons()));
  });
}

// The user deleted every button: that is kept, not replaced by the defaults.
TEST_F(ButtonConfigManagerTest, AnEmptyListIsTheUsersChoice) {
  ButtonConfigManager manager;
  // An empty list from setButtons reads back empty and is not treated as unusable, so no .corrupt
  // copy appears.
  manager.setButtons({});
  EXPECT_TRUE(reread().isEmpty());
  EXPECT_FALSE(QFile::exists(configPath() + ".corrupt"));
}

TEST_F(ButtonConfigManagerTest, ButtonsWithWronglyTypedFieldsAreSkipped) {
  QDir().mkpath(ProfileManager::pathToProfileFolder());
  {
    QFile file(configPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Five buttons: a good one, a numeric name, a map as icon, a non-numeric profileId, and a
    // legacy button with a numeric profileId.
    file.write(archiveOf(QVariantList{
        archivedButton({{"name", "Good"}, {"iconPath", "bSave"}, {"profileGuid", "G1"}}),
        archivedButton({{"name", 7}, {"iconPath", "bSave"}, {"profileGuid", "G2"}}),
        archivedButton({{"name", "Bad icon"}, {"iconPath", QVariantMap{}}, {"profileGuid", "G3"}}),
        archivedButton({{"name", "Bad id"}, {"iconPath", "bFTP"}, {"profileId", "seven"}}),
        archivedButton({{"name", "Old"}, {"iconPath", "bFTP"}, {"profileId", 7}}),
    }));
  }
  ButtonConfigManager manager;
  manager.readPreferences(profiles);
  // Only the first and last are kept, the legacy one with an empty guid. Skipping single buttons
  // does not make the file unusable, so nothing is kept aside.
  EXPECT_EQ(names(manager.buttons()), (QStringList{"Good/G1", "Old/"}));
  EXPECT_FALSE(QFile::exists(configPath() + ".corrupt"));
}

// When every kept-aside name is taken, the unreadable file is the only copy of the user's buttons:
// it must survive the start and every later change.
TEST_F(ButtonConfigManagerTest, AFileThatCannotBeKeptAsideIsNeverOverwritten) {
  QDir().mkpath(ProfileManager::pathToProfileFolder());
  const QByteArray garbage = "<?xml version=\"1.0\"?><plist><dict><key>$top";
  {
    QFile file(configPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(garbage);
  }
  // Takes .corrupt and .corrupt-1 through .corrupt-999, 1000 names in all, so no name is left to
  // keep the file aside.
  for (int n = 0; n < 1000; ++n) {
    QFile taken(configPath() + ".corrupt" + (n ? QString("-%1").arg(n) : QString()));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  }
  ButtonConfigManager manager;
  manager.readPreferences(profiles);
  EXPECT_EQ(manager.buttons().size(), 2);   // the defaults, for this run
  // The notification grows the in-memory list to three, yet persisting is refused with LeftAsItIs
  // and the garbage stays on disk.
  NotificationCenter::defaultCenter().post(PrefsAddButton, nullptr,
                                           {{"button", QVariant::fromValue(button("New", "GN"))}});
  EXPECT_EQ(manager.buttons().size(), 3);
  const auto refused = manager.persistPreferences();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, SettingsFileError::Kind::LeftAsItIs);
  QFile file(configPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), garbage);
}

// "$null" is what the archive calls its own nil; a button that the user named so is still a name.
// Something that is not a file in the button file's place (a FIFO would hang the start for ever, a
// link to /dev/zero would be read without end) is not read: the defaults serve this run and the
// thing is left as it is.
TEST_F(ButtonConfigManagerTest, AFifoOrALinkToADeviceInItsPlaceIsNeitherReadNorReplaced) {
  const struct {
    const char *name;
    std::function<void(const QString &)> make;
  } cases[] = {
      {"a FIFO", [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
      {"a link to /dev/zero", [](const QString &path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }},
  };
  test::forEachRow(cases, [&](const auto &c) {
    QDir().mkpath(ProfileManager::pathToProfileFolder());
    // Clears any earlier row's entry, then puts the FIFO or link where the button file goes.
    QFile::remove(configPath());
    c.make(configPath());
    ButtonConfigManager manager;
    manager.readPreferences(profiles);
    EXPECT_EQ(manager.buttons().size(), 2);   // the defaults, for this run
    const auto refused = manager.persistPreferences();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, SettingsFileError::Kind::LeftAsItIs);
    // Passes unless the path became a regular file that is not a link, which would mean the FIFO
    // or link had been replaced by a write.
    EXPECT_FALSE(QFileInfo(configPath()).isFile() && !QFileInfo(configPath()).isSymLink());
    EXPECT_FALSE(QFile::exists(configPath() + ".corrupt"));
    // Removes the FIFO or link so the next row starts clean.
    QFile::remove(configPath());
  });
}

// A list that would be written larger than a list file may be read is never written: the file on
// disk stays as it was.
TEST_F(ButtonConfigManagerTest, ButtonsThatWouldNotReadBackAreNotWritten) {
  ButtonConfigManager manager;
  manager.readPreferences(profiles);
  // Reading and then persisting gives a file whose bytes serve as the baseline.
  ASSERT_TRUE(manager.persistPreferences());
  const QByteArray before = [&] {
    QFile file(configPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  NotificationCenter::defaultCenter().post(
      PrefsAddButton, nullptr,
      {{"button", QVariant::fromValue(button(QByteArray(PropertyList::kMaxFileBytes, 'x').constData(), "GN"))}});
  const auto refused = manager.persistPreferences();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, SettingsFileError::Kind::WouldNotReadBack);
  QFile file(configPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
}

TEST_F(ButtonConfigManagerTest, AButtonNamedLikeTheArchivesNilKeepsItsName) {
  ButtonConfigManager manager;
  // The name of one button and the icon of the other are set to "$null", so each field is checked
  // to come back as a string.
  manager.setButtons({button("$null", "G1"), button("Plain", "G2", "$null")});
  const QList<ButtonModel> again = reread();
  ASSERT_EQ(again.size(), 2);
  EXPECT_EQ(again[0].name(), "$null");
  EXPECT_EQ(again[1].iconPath(), "$null");
  EXPECT_TRUE(again[0].isEqual(button("$null", "G1")));
}

// The setup window posts the notifications; with equal buttons in the list only the one the user
// chose changes.
TEST_F(ButtonConfigManagerTest, NotificationsActOnTheChosenButtonOnly) {
  const ButtonModel a = button("A", "GA"), b = button("B", "GB"), c = button("C", "GC");
  const ButtonModel noGuid = button("N", nullptr);
  // Builds a QVariantMap from key/value pairs to serve as the notification's userInfo.
  auto info = [](std::initializer_list<std::pair<QString, QVariant>> pairs) {
    QVariantMap map;
    for (const auto &[key, value] : pairs) map.insert(key, value);
    return map;
  };
  auto v = [](const ButtonModel &m) { return QVariant::fromValue(m); };
  // buttonIndex or originIndex picks that entry when the button there matches. Without an index,
  // or with one pointing at a different button, the first match is taken. A destination counts in
  // the list after removal, so {A,A,B} moving index 0 to 2 gives A,B,A, and a destination past the
  // end appends. An absent button changes nothing.
  struct Case {
    const char *name;
    QList<ButtonModel> start;
    const char *notification;
    QVariantMap userInfo;
    QStringList expected;
  } cases[] = {
      {"add", {a}, PrefsAddButton, info({{"button", v(b)}}), {"A/GA", "B/GB"}},
      {"delete chosen of two equal", {a, b, a}, PrefsDeleteButton,
       info({{"button", v(a)}, {"buttonIndex", 2}}), {"A/GA", "B/GB"}},
      {"delete without index takes the first", {a, b, a}, PrefsDeleteButton,
       info({{"button", v(a)}}), {"B/GB", "A/GA"}},
      {"delete index not matching falls back", {a, b, a}, PrefsDeleteButton,
       info({{"button", v(a)}, {"buttonIndex", 1}}), {"B/GB", "A/GA"}},
      {"delete button without guid", {a, noGuid}, PrefsDeleteButton, info({{"button", v(noGuid)}}),
       {"A/GA"}},
      {"delete absent button", {a}, PrefsDeleteButton, info({{"button", v(b)}}), {"A/GA"}},
      {"move second to front", {a, b, c}, PrefsMoveButton,
       info({{"button", v(b)}, {"originIndex", 1}, {"destinationIndex", 0}}),
       {"B/GB", "A/GA", "C/GC"}},
      {"move chosen of two equal", {a, b, a}, PrefsMoveButton,
       info({{"button", v(a)}, {"originIndex", 2}, {"destinationIndex", 0}}),
       {"A/GA", "A/GA", "B/GB"}},
      {"move keeps the other equal button", {a, a, b}, PrefsMoveButton,
       info({{"button", v(a)}, {"originIndex", 0}, {"destinationIndex", 2}}),
       {"A/GA", "B/GB", "A/GA"}},
      {"move button without guid", {a, noGuid}, PrefsMoveButton,
       info({{"button", v(noGuid)}, {"originIndex", 1}, {"destinationIndex", 0}}), {"N/", "A/GA"}},
      {"move beyond the end appends", {a, b, c}, PrefsMoveButton,
       info({{"button", v(a)}, {"originIndex", 0}, {"destinationIndex", 9}}),
       {"B/GB", "C/GC", "A/GA"}},
      {"update chosen of two equal", {a, b, a}, PrefsUpdateButton,
       info({{"oldButton", v(a)}, {"newButton", v(c)}, {"buttonIndex", 2}}),
       {"A/GA", "B/GB", "C/GC"}},
      {"update without index takes the first", {a, b, a}, PrefsUpdateButton,
       info({{"oldButton", v(a)}, {"newButton", v(c)}}), {"C/GC", "B/GB", "A/GA"}},
      {"update absent button", {b}, PrefsUpdateButton,
       info({{"oldButton", v(a)}, {"newButton", v(c)}}), {"B/GB"}},
  };
  for (const Case &tc : cases) {
    SCOPED_TRACE(tc.name);
    ButtonConfigManager manager;
    manager.setButtons(tc.start);
    // The list is checked as soon as post returns, so the manager has handled the notification by
    // then.
    NotificationCenter::defaultCenter().post(tc.notification, nullptr, tc.userInfo);
    EXPECT_EQ(names(manager.buttons()), tc.expected);
    EXPECT_EQ(names(reread()), tc.expected);   // every change is written
  }
}

}  // namespace
}  // namespace vesk
