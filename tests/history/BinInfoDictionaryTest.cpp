/*
 * Tests the two-way mapping between a CaptureInfo record and its info dictionary. fromCaptureInfo
 * builds the map, and BinFileHelper writes it as a binary property list and reads it back.
 * applyToCaptureInfo then fills a record from the map. The tests pin down the exact key set and
 * the value type of each key, which keys are left out for an empty record, and how older or
 * damaged dictionaries are read. In those, wrong-typed values count as missing and a sharedID
 * entry can stand in for the share flag.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "history/BinFileHelper.h"
#include "history/BinInfoDictionary.h"
#include "platform/PropertyList.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/history/HistoryFiles.h"

namespace vesk {
namespace {

// Fills every field that has a key in the stored form. It builds a new record on each call, so the
// test can compare a read-back record against an untouched one.
CaptureInfo::Ptr fullRecord() {
  auto capture = CaptureInfo::create();
  capture->setLastModified(QDateTime(QDate(2011, 3, 4), QTime(5, 6, 7), Qt::UTC));
  capture->setCreateDate(QDateTime(QDate(2010, 1, 2), QTime(3, 4, 5), Qt::UTC));
  // Non-integral sizes expose the single-precision storage checked below.
  capture->setSize(QSizeF(1000.3, 562.7));
  capture->setTitle("Bug report");
  capture->setProfileGUID("6B1D2F4A-0000-4000-8000-000000000001");
  capture->setShareLocation("FTP");
  capture->setUrl("https://example.com/a.png");
  capture->setProfileSpecificInfo({{"uploadedPath", "/pub/a.png"}, {"fileName", "a.png"}});
  capture->setProfileDictionary({{"serializationKey", "ckProfile"}, {"host", "example.com"}});
  capture->setIsAlreadyShared(true);
  capture->setIsSharedToInternet(true);
  // Set to true only to show that isDirty is never written.
  capture->setIsDirty(true);
  return capture;
}

// Every key of the stored form, with the type it must have in the file.
TEST(BinInfoDictionary, WritesEveryKeyWithItsTypeThroughABinaryFile) {
  test::TempHome home;
  const QString path = home.file("00000001.info2");
  ASSERT_TRUE(BinFileHelper::writeInfoDictionary(BinInfoDictionary::fromCaptureInfo(*fullRecord()), path));
  // "bplist00" is the binary property list header, so the file was written in binary form, not
  // XML.
  EXPECT_TRUE(test::HistoryFiles::readAll(path).startsWith("bplist00"));
  const auto stored = BinFileHelper::infoDictionaryFromInfoFilePath(path);
  ASSERT_TRUE(stored.has_value()) << stored.error().text.toStdString();

  // The size check below makes this list exact: there are thirteen keys, and any extra key would
  // fail the test.
  const std::map<QString, int> types{
      {"lastModificationDate", QMetaType::QDateTime}, {"creationDate", QMetaType::QDateTime},
      {"width", QMetaType::Double},                   {"height", QMetaType::Double},
      {"name", QMetaType::QString},                   {"profileGUID", QMetaType::QString},
      {"shareLocation", QMetaType::QString},          {"sharedURL", QMetaType::QString},
      {"version", QMetaType::LongLong},               {"profileInfo", QMetaType::QVariantMap},
      {"profile", QMetaType::QVariantMap},            {"isOnline", QMetaType::Bool},
      {"isSharedToInternet", QMetaType::Bool}};
  EXPECT_EQ(stored->size(), qsizetype(types.size()));
  test::forEachRow(types, [&](const auto &row) {
    const auto &[key, type] = row;
    ASSERT_TRUE(stored->contains(key)) << key.toStdString();
    EXPECT_EQ(stored->value(key).typeId(), type) << key.toStdString();
  });
  EXPECT_FALSE(stored->contains("isDirty"));
  // Single precision: what comes back is the float, not the double that went in.
  EXPECT_EQ(stored->value("width").toDouble(), double(1000.3f));
  EXPECT_NE(stored->value("width").toDouble(), 1000.3);
  // fullRecord sets no version, yet 2 is stored.
  EXPECT_EQ(stored->value("version").toLongLong(), 2);

  auto back = CaptureInfo::create();
  BinInfoDictionary::applyToCaptureInfo(*stored, *back);
  const auto original = fullRecord();
  EXPECT_EQ(back->lastModified(), original->lastModified());
  EXPECT_EQ(back->createDate(), original->createDate());
  EXPECT_EQ(back->title(), original->title());
  EXPECT_EQ(back->url(), original->url());
  EXPECT_EQ(back->profileSpecificInfo(), original->profileSpecificInfo());
  EXPECT_EQ(back->profileDictionary(), original->profileDictionary());
  EXPECT_TRUE(back->isAlreadyShared());
  EXPECT_TRUE(back->isSharedToInternet());
  // The file has no isDirty key, and only the key's presence marks a record dirty, so the record
  // read back is clean.
  EXPECT_FALSE(back->isDirty());
}

// For a default record, the optional text, date and dictionary keys are omitted. The size, version
// and both share flags are always written.
TEST(BinInfoDictionary, LeavesOutWhatTheRecordDoesNotHave) {
  const QVariantMap info = BinInfoDictionary::fromCaptureInfo(CaptureInfo());
  for (const char *key : {"lastModificationDate", "creationDate", "name", "profileGUID", "shareLocation",
                          "sharedURL", "profileInfo", "profile", "isDirty"}) {
    EXPECT_FALSE(info.contains(key)) << key;
  }
  for (const char *key : {"width", "height", "version", "isOnline", "isSharedToInternet"}) {
    EXPECT_TRUE(info.contains(key)) << key;
  }
}

TEST(BinInfoDictionary, ReadsOlderAndDamagedDictionaries) {
  struct Case {
    const char *what;
    QVariantMap info;
    bool shared;
  };
  // isOnline, when present, decides the flag. Without it, a sharedID list or dictionary counts as
  // shared only with two or more entries. A number works as a flag, as 1 does here, but the text
  // "YES" does not.
  const std::vector<Case> cases{
      {"isOnline wins over sharedID", {{"isOnline", false}, {"sharedID", QVariantList{1, 2}}}, false},
      {"two shared ids count as shared", {{"sharedID", QVariantList{"a", "b"}}}, true},
      {"one shared id does not", {{"sharedID", QVariantList{"a"}}}, false},
      {"a shared-id dictionary of two", {{"sharedID", QVariantMap{{"a", 1}, {"b", 2}}}}, true},
      {"a number stands for the flag", {{"isOnline", 1}}, true},
      {"a text is not a flag", {{"isOnline", "YES"}}, false},
  };
  for (const Case &c : cases) {
    CaptureInfo capture;
    BinInfoDictionary::applyToCaptureInfo(c.info, capture);
    EXPECT_EQ(capture.isAlreadyShared(), c.shared) << c.what;
  }

  CaptureInfo capture;
  // Every wrong-typed value is ignored as if absent, while the correctly typed version of 1 is
  // taken.
  BinInfoDictionary::applyToCaptureInfo({{"name", 42},
                                         {"lastModificationDate", "yesterday"},
                                         {"profileInfo", QVariantList{1}},
                                         {"width", "wide"},
                                         {"version", 1},
                                         {"isDirty", false}},
                                        capture);
  EXPECT_TRUE(capture.title().isNull());              // wrong type: missing
  EXPECT_FALSE(capture.lastModified().isValid());
  EXPECT_TRUE(capture.profileSpecificInfo().isEmpty());
  EXPECT_EQ(capture.size().width(), 0);
  EXPECT_EQ(capture.version(), 1);
  EXPECT_TRUE(capture.isDirty());                     // present, whatever its value
}

}  // namespace
}  // namespace vesk
