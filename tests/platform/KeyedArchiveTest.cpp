/*
 * Tests the keyed-archive codec, which turns Qt values and ArchivedObject instances (a class name,
 * its class chain and named fields) into an object-graph property list and back. Objects are
 * written into a flat "$objects" table whose slot 0 is "$null", and every reference is a UID into
 * that table. A "$top" map names the root. Round trips run once for the XML format and once for
 * the binary one. Further tests read a hand-written XML archive whose references are CF$UID
 * dictionaries, reject broken graphs and unencodable values, and check that a shared child is
 * decoded only once.
 */
#include "platform/KeyedArchive.h"
#include "support/TableRows.h"

#include <QDateTime>
#include <QPoint>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Builds a ButtonModel whose class chain ends in NSObject and which has three string fields. Each
// call returns a fresh value, so the round-trip test can compare against a new list.
ArchivedObject button(const QString &name, const QString &icon, const QString &guid) {
  return {"ButtonModel", {"ButtonModel", "NSObject"}, {{"name", name}, {"iconPath", icon}, {"profileGuid", guid}}};
}

QVariantList buttonList() {
  return {QVariant::fromValue(button("Share via Hostora", "bShare", "3F2504E0-4F89-11D3-9A0C-0305E82C3301")),
          QVariant::fromValue(button("Save", "bSave", "7C9E6679-7425-40DE-944B-E07FC1F90AE7")),
          QVariant::fromValue(button("Copy", "bCopy", "9A6B2D3F-0C1E-4F5A-8B7C-6D5E4F3A2B1C"))};
}

// Reads a reference in either form it may take. It can be an in-memory PlistUid, or the XML form,
// a dictionary holding "CF$UID". Anything else yields 0, which points at the "$null" slot.
quint64 uidValue(const QVariant &value) {
  return value.metaType() == QMetaType::fromType<PlistUid>() ? value.value<PlistUid>().value
                                                             : value.toMap().value("CF$UID").toULongLong();
}

// The parameter picks the on-disk format, so each TEST_P below runs once as XML and once as binary
// (see the instantiation below).
class KeyedArchiveFormats : public ::testing::TestWithParam<PlistFormat> {};

// The same root key is passed to toData and to fromData. Each decoded entry must equal its source
// object as a whole: class name, class chain and fields.
TEST_P(KeyedArchiveFormats, ButtonListRoundTrips) {
  auto data = KeyedArchive::toData(buttonList(), GetParam(), "ButtonConfiguration");
  ASSERT_TRUE(data) << qPrintable(data.error());
  auto back = KeyedArchive::fromData(*data, "ButtonConfiguration");
  ASSERT_TRUE(back) << qPrintable(back.error());
  ASSERT_EQ(back->typeId(), QMetaType::QVariantList);
  const QVariantList list = back->toList();
  ASSERT_EQ(list.size(), 3);
  for (qsizetype i = 0; i < list.size(); ++i) {
    const auto object = KeyedArchive::asObject(list.at(i));
    ASSERT_TRUE(object.has_value());
    EXPECT_EQ(*object, *KeyedArchive::asObject(buttonList().at(i)));
  }
}

// One field of each kind the encoder accepts. The "missing" field is an invalid QVariant, and it
// must come back as a present key holding an invalid value rather than be dropped. The same child
// appears three times, once directly and twice in a list.
TEST_P(KeyedArchiveFormats, EveryFieldKindRoundTrips) {
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(1244896200250LL, Qt::UTC);
  const ArchivedObject child{"ChildThing", {"ChildThing", "ThingBase", "NSObject"}, {{"label", "inner"}}};
  const ArchivedObject parent{
      "ParentThing",
      {"ParentThing", "NSObject"},
      {{"text", QString::fromUtf8("caf\xc3\xa9")},
       {"count", qint64(-7)},
       {"ratio", 0.25},
       {"flag", true},
       {"bytes", QByteArray("\x00\x01\x02", 3)},
       {"when", when},
       {"missing", QVariant()},
       {"child", QVariant::fromValue(child)},
       {"children", QVariantList{QVariant::fromValue(child), QVariant::fromValue(child)}},
       {"numbers", QVariantList{qint64(1), 2.5, false}},
       {"table", QVariantMap{{"a", "x"}, {"b", QVariantList{"y"}}}}}};
  // No root key is given here or to fromData, so both sides use the same default key.
  auto data = KeyedArchive::toData(QVariant::fromValue(parent), GetParam());
  ASSERT_TRUE(data) << qPrintable(data.error());
  auto back = KeyedArchive::fromData(*data);
  ASSERT_TRUE(back) << qPrintable(back.error());
  const auto object = KeyedArchive::asObject(*back);
  ASSERT_TRUE(object.has_value());
  EXPECT_EQ(object->className, "ParentThing");
  EXPECT_EQ(object->classes, QStringList({"ParentThing", "NSObject"}));
  const QVariantMap &f = object->fields;
  EXPECT_EQ(f.value("text").toString(), QString::fromUtf8("caf\xc3\xa9"));
  EXPECT_EQ(f.value("count").toLongLong(), -7);
  EXPECT_EQ(f.value("ratio").toDouble(), 0.25);
  EXPECT_EQ(f.value("flag"), QVariant(true));
  EXPECT_EQ(f.value("bytes").toByteArray(), QByteArray("\x00\x01\x02", 3));
  // The time must come back to the exact millisecond, not merely to the second.
  EXPECT_EQ(f.value("when").toDateTime(), when);
  EXPECT_TRUE(f.contains("missing"));
  EXPECT_FALSE(f.value("missing").isValid());
  // Each copy of the shared child decodes to an equal object; only the second list entry is
  // checked further.
  EXPECT_EQ(KeyedArchive::asObject(f.value("child")), child);
  ASSERT_EQ(f.value("children").toList().size(), 2);
  EXPECT_EQ(KeyedArchive::asObject(f.value("children").toList().at(1)), child);
  EXPECT_EQ(f.value("numbers"), QVariant(QVariantList{qint64(1), 2.5, false}));
  EXPECT_EQ(f.value("table"), QVariant(QVariantMap{{"a", "x"}, {"b", QVariantList{"y"}}}));
}

// Names the two instances "Xml" and "Binary" in test output, in place of the parameter's raw
// value.
INSTANTIATE_TEST_SUITE_P(Formats, KeyedArchiveFormats, ::testing::Values(PlistFormat::Xml, PlistFormat::Binary),
                         [](const auto &info) { return info.param == PlistFormat::Xml ? "Xml" : "Binary"; });

// Checks the raw graph that encode produces, before any serialisation. From "$top" it follows each
// UID into "$objects", through the array's class entry, its member list and the button's class
// entry.
TEST(KeyedArchive, WritesTheKeyedArchiverLayout) {
  auto archive = KeyedArchive::encode(QVariantList{QVariant::fromValue(button("Save", "bSave", "G1"))},
                                      "ButtonConfiguration");
  ASSERT_TRUE(archive);
  const QVariantMap map = archive->toMap();
  EXPECT_EQ(map.value("$archiver").toString(), "NSKeyedArchiver");
  EXPECT_EQ(map.value("$version").toLongLong(), 100000);
  const QVariantList objects = map.value("$objects").toList();
  ASSERT_FALSE(objects.isEmpty());
  EXPECT_EQ(objects.at(0).toString(), "$null");

  // The assertion that follows keeps the root UID inside the table before it is used as an index,
  // so a bad reference fails the test instead of reading out of range.
  const quint64 rootUid = uidValue(map.value("$top").toMap().value("ButtonConfiguration"));
  ASSERT_LT(rootUid, quint64(objects.size()));
  const QVariantMap array = objects.at(qsizetype(rootUid)).toMap();
  const QVariantMap arrayClass = objects.at(qsizetype(uidValue(array.value("$class")))).toMap();
  EXPECT_EQ(arrayClass.value("$classname").toString(), "NSArray");

  const QVariantList members = array.value("NS.objects").toList();
  ASSERT_EQ(members.size(), 1);
  const QVariantMap buttonEntry = objects.at(qsizetype(uidValue(members.at(0)))).toMap();
  const QVariantMap buttonClass = objects.at(qsizetype(uidValue(buttonEntry.value("$class")))).toMap();
  EXPECT_EQ(buttonClass.value("$classname").toString(), "ButtonModel");
  // The class entry keeps the full class chain, not just the leaf name.
  EXPECT_EQ(buttonClass.value("$classes"), QVariant(QVariantList{"ButtonModel", "NSObject"}));
  // Strings are objects of their own, referenced from the field.
  EXPECT_EQ(objects.at(qsizetype(uidValue(buttonEntry.value("name")))).toString(), "Save");
}

// The archive is hand-written in the layout the macOS archiver uses. Here the root (UID 1) is a
// mutable array whose class sits at UID 8, and its single member is UID 2. The button's
// "profileGuid" refers to a mutable-string object whose text is under "NS.string". "profileId" is
// a plain integer 3, not a reference, so it must not resolve to object 3. "extra" refers to UID 0,
// the "$null" slot.
TEST(KeyedArchive, ReadsACocoaStyleXmlArchiveWithCfUidDictionaries) {
  const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>$archiver</key><string>NSKeyedArchiver</string>
  <key>$objects</key>
  <array>
    <string>$null</string>
    <dict>
      <key>$class</key><dict><key>CF$UID</key><integer>8</integer></dict>
      <key>NS.objects</key>
      <array>
        <dict><key>CF$UID</key><integer>2</integer></dict>
      </array>
    </dict>
    <dict>
      <key>$class</key><dict><key>CF$UID</key><integer>7</integer></dict>
      <key>iconPath</key><dict><key>CF$UID</key><integer>4</integer></dict>
      <key>name</key><dict><key>CF$UID</key><integer>3</integer></dict>
      <key>profileGuid</key><dict><key>CF$UID</key><integer>5</integer></dict>
      <key>profileId</key><integer>3</integer>
      <key>extra</key><dict><key>CF$UID</key><integer>0</integer></dict>
    </dict>
    <string>Share via Hostora</string>
    <string>bShare</string>
    <dict>
      <key>$class</key><dict><key>CF$UID</key><integer>6</integer></dict>
      <key>NS.string</key><string>G-42</string>
    </dict>
    <dict>
      <key>$classname</key><string>NSMutableString</string>
      <key>$classes</key><array><string>NSMutableString</string><string>NSString</string><string>NSObject</string></array>
    </dict>
    <dict>
      <key>$classname</key><string>ButtonModel</string>
      <key>$classes</key><array><string>ButtonModel</string><string>NSObject</string></array>
    </dict>
    <dict>
      <key>$classname</key><string>NSMutableArray</string>
      <key>$classes</key><array><string>NSMutableArray</string><string>NSArray</string><string>NSObject</string></array>
    </dict>
  </array>
  <key>$top</key>
  <dict><key>ButtonConfiguration</key><dict><key>CF$UID</key><integer>1</integer></dict></dict>
  <key>$version</key><integer>100000</integer>
</dict>
</plist>
)";
  // No format is passed, so fromData has to tell XML from binary by itself.
  auto decoded = KeyedArchive::fromData(xml, "ButtonConfiguration");
  ASSERT_TRUE(decoded) << qPrintable(decoded.error());
  const QVariantList list = decoded->toList();
  ASSERT_EQ(list.size(), 1);
  const auto object = KeyedArchive::asObject(list.at(0));
  ASSERT_TRUE(object.has_value());
  EXPECT_EQ(object->className, "ButtonModel");
  EXPECT_EQ(object->fields.value("name").toString(), "Share via Hostora");
  EXPECT_EQ(object->fields.value("iconPath").toString(), "bShare");
  // The mutable-string object is unwrapped to its text, not returned as an ArchivedObject.
  EXPECT_EQ(object->fields.value("profileGuid").toString(), "G-42");
  EXPECT_EQ(object->fields.value("profileId").toLongLong(), 3);
  // A reference to slot 0 decodes to an invalid QVariant.
  EXPECT_FALSE(object->fields.value("extra").isValid());
  // The "$class" bookkeeping key is consumed by decoding and never appears among the fields.
  EXPECT_FALSE(object->fields.contains("$class"));
}

// A minimal archive around `objects`, with the root at index 1.
QVariant archiveOf(const QVariantList &objects) {
  return QVariantMap{{"$archiver", "NSKeyedArchiver"},
                     {"$version", 100000},
                     {"$top", QVariantMap{{"root", QVariant::fromValue(PlistUid{1})}}},
                     {"$objects", objects}};
}

// Wraps a PlistUid so test tables can write references inline.
QVariant uid(quint64 value) { return QVariant::fromValue(PlistUid{value}); }

// Every archive below must be refused with a non-empty message. They are decoded with the default
// root key, which must be "root": the "no such root key" case fails only because its "$top" uses
// "other", while archiveOf's "root" decodes elsewhere.
TEST(KeyedArchive, MalformedArchivesAreErrors) {
  const QVariantMap thingClass{{"$classname", "Thing"}, {"$classes", QVariantList{"Thing", "NSObject"}}};
  const QVariantMap arrayClass{{"$classname", "NSArray"}};
  const QVariantMap dictClass{{"$classname", "NSDictionary"}};
  QVariantMap noArchiver = archiveOf({"$null", "x"}).toMap();
  noArchiver.remove("$archiver");
  QVariantMap otherRoot = archiveOf({"$null", "x"}).toMap();
  otherRoot.insert("$top", QVariantMap{{"other", uid(1)}});
  const struct {
    const char *name;
    QVariant archive;
  } cases[] = {
      {"root is a list", QVariantList{"$null"}},
      {"no archiver marker", noArchiver},
      {"no such root key", otherRoot},
      {"no objects", QVariantMap{{"$archiver", "NSKeyedArchiver"}, {"$top", QVariantMap{{"root", uid(1)}}}}},
      {"root reference out of range", archiveOf({"$null"})},
      {"field reference out of range", archiveOf({"$null", QVariantMap{{"$class", uid(2)}, {"f", uid(99)}}, thingClass})},
      {"object refers to itself", archiveOf({"$null", QVariantMap{{"$class", uid(2)}, {"self", uid(1)}}, thingClass})},
      {"two objects in a cycle",
       archiveOf({"$null", QVariantMap{{"$class", uid(3)}, {"next", uid(2)}},
                  QVariantMap{{"$class", uid(3)}, {"next", uid(1)}}, thingClass})},
      {"object without class", archiveOf({"$null", QVariantMap{{"f", 1}}})},
      {"class reference to nil", archiveOf({"$null", QVariantMap{{"$class", uid(0)}}})},
      {"class without name", archiveOf({"$null", QVariantMap{{"$class", uid(2)}}, QVariantMap{}})},
      {"array member not a reference", archiveOf({"$null", QVariantMap{{"$class", uid(2)}, {"NS.objects", QVariantList{"x"}}}, arrayClass})},
      {"array without members", archiveOf({"$null", QVariantMap{{"$class", uid(2)}}, arrayClass})},
      {"dictionary keys and values differ",
       archiveOf({"$null", QVariantMap{{"$class", uid(3)}, {"NS.keys", QVariantList{uid(2)}}, {"NS.objects", QVariantList{}}},
                  "k", dictClass})},
      {"dictionary key not a string",
       archiveOf({"$null", QVariantMap{{"$class", uid(3)}, {"NS.keys", QVariantList{uid(2)}}, {"NS.objects", QVariantList{uid(2)}}},
                  qint64(5), dictClass})},
  };
  // The case name travels with each failing expectation through SCOPED_TRACE.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = KeyedArchive::decode(c.archive);
    EXPECT_FALSE(decoded.has_value());
    // error() is read only when decode failed, since the result otherwise holds a value.
    if (!decoded) {
      EXPECT_FALSE(decoded.error().isEmpty());
    }
  }
  // Bytes that are not a property list at all fail before any archive checks.
  EXPECT_FALSE(KeyedArchive::fromData("not a property list").has_value());
}

// The layout is: slot 0 "$null", slots 1 to 60 Things each with fields a and b both pointing at
// the next slot, slot 61 the string "leaf", and slot 62 the class (kDepth + 2). Decoding must
// cache each slot once it is done. It must also treat a second, finished reference as sharing, not
// as the cycle that the malformed cases reject.
TEST(KeyedArchive, SharedChildrenDecodeOnceSoAFanOfReferencesStaysCheap) {
  // Object i refers to object i+1 twice; resolving each reference anew would take 2^60 steps.
  const QVariantMap thingClass{{"$classname", "Thing"}};
  constexpr quint64 kDepth = 60;
  QVariantList objects{"$null"};
  for (quint64 i = 1; i <= kDepth; ++i) {
    objects.append(QVariantMap{{"$class", uid(kDepth + 2)}, {"a", uid(i + 1)}, {"b", uid(i + 1)}});
  }
  objects.append("leaf");
  objects.append(thingClass);
  auto decoded = KeyedArchive::decode(archiveOf(objects));
  ASSERT_TRUE(decoded) << qPrintable(decoded.error());
  EXPECT_EQ(KeyedArchive::asObject(*decoded)->className, "Thing");
}

// Each refusal must name what failed: the field name, the reserved key, the missing class name, or
// the list index in brackets.
TEST(KeyedArchive, EncodingRefusesWhatCannotBeArchived) {
  const struct {
    const char *name;
    QVariant root;
    const char *errorMentions;
  } cases[] = {
      {"unsupported field", QVariant::fromValue(ArchivedObject{"Thing", {}, {{"where", QPoint(1, 2)}}}), "where"},
      {"reserved field name", QVariant::fromValue(ArchivedObject{"Thing", {}, {{"$class", 1}}}), "$class"},
      {"no class name", QVariant::fromValue(ArchivedObject{"", {}, {}}), "class name"},
      {"unsupported in a list", QVariantList{QPoint(1, 2)}, "[0]"},
  };
  test::forEachRow(cases, [&](const auto &c) {
    auto archive = KeyedArchive::encode(c.root);
    ASSERT_FALSE(archive.has_value());
    EXPECT_TRUE(archive.error().contains(QLatin1String(c.errorMentions))) << qPrintable(archive.error());
  });
}

// An empty list must stay a list with no members rather than turn into nil, and an invalid root
// must come back invalid.
TEST(KeyedArchive, AnEmptyListAndANilRootRoundTrip) {
  auto empty = KeyedArchive::toData(QVariantList{}, PlistFormat::Xml, "ButtonConfiguration");
  ASSERT_TRUE(empty);
  auto back = KeyedArchive::fromData(*empty, "ButtonConfiguration");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->typeId(), QMetaType::QVariantList);
  EXPECT_TRUE(back->toList().isEmpty());

  auto nil = KeyedArchive::toData(QVariant(), PlistFormat::Binary);
  ASSERT_TRUE(nil);
  auto nilBack = KeyedArchive::fromData(*nil);
  ASSERT_TRUE(nilBack);
  EXPECT_FALSE(nilBack->isValid());
}

}  // namespace
