#include "platform/PropertyList.h"

#include "platform/PlistInputCheck.h"
#include "support/TableRows.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <sys/stat.h>

using namespace vesk;

namespace {

QDateTime utc(qint64 msSinceEpoch) { return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, QTimeZone::utc()); }

using PropertyList::kEpoch2001Ms;

QVariant roundTrip(const QVariant &value, PlistFormat format) {
  auto data = PropertyList::toData(value, format);
  EXPECT_TRUE(data.has_value()) << (data ? "" : qPrintable(data.error()));
  if (!data) {
    return {};
  }
  auto back = PropertyList::fromData(*data);
  EXPECT_TRUE(back.has_value()) << (back ? "" : qPrintable(back.error()));
  return back.value_or(QVariant());
}

struct RoundTripCase {
  const char *name;
  QVariant value;
  QVariant expected;   // what comes back (integers always as qint64)
};

class PropertyListRoundTrip : public ::testing::TestWithParam<PlistFormat> {};

TEST_P(PropertyListRoundTrip, EveryValueTypeComesBackWithItsType) {
  const QByteArray bytes("\x00\x01\xff\x7f binary", 11);
  QVariantMap nested{{"list", QVariantList{1, "two", QVariantList{3.5, true}, QVariantMap{}}},
                     {"map", QVariantMap{{"deep", QVariantMap{{"data", bytes}}}}},
                     {"empty list", QVariantList{}}};
  const RoundTripCase cases[] = {
      {"string", QString::fromUtf8("h\xc3\xa9llo <&> \"quoted\" \xe2\x9c\x93"), QString::fromUtf8("h\xc3\xa9llo <&> \"quoted\" \xe2\x9c\x93")},
      {"empty string", QString(""), QString("")},
      {"true", true, true},
      {"false", false, false},
      {"zero", 0, qint64(0)},
      {"int", 18, qint64(18)},
      {"minus one", -1, qint64(-1)},
      {"negative", qint64(-123456789012LL), qint64(-123456789012LL)},
      {"int64 min", std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min()},
      {"int64 max", std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
      {"unsigned", quint64(4000000000ULL), qint64(4000000000LL)},
      {"real", 0.1, 0.1},
      {"negative real", -2.5e-7, -2.5e-7},
      {"large real", 1.7976931348623157e308, 1.7976931348623157e308},
      {"data", bytes, bytes},
      {"empty data", QByteArray(), QByteArray()},
      {"empty map", QVariantMap{}, QVariantMap{}},
      {"string list", QStringList{"a", "b"}, QVariantList{"a", "b"}},
      {"nested", nested, QVariantMap{{"list", QVariantList{qint64(1), "two", QVariantList{3.5, true}, QVariantMap{}}},
                                     {"map", QVariantMap{{"deep", QVariantMap{{"data", bytes}}}}},
                                     {"empty list", QVariantList{}}}},
  };
  for (const RoundTripCase &c : cases) {
    SCOPED_TRACE(c.name);
    const QVariant back = roundTrip(c.value, GetParam());
    EXPECT_EQ(back.typeId(), c.expected.typeId()) << back.typeName();
    EXPECT_EQ(back, c.expected);
  }
}

TEST(PropertyList, UidsComeBackAsUidsFromBinaryAndAsCfUidDictionariesFromXml) {
  const QVariant uid = QVariant::fromValue(PlistUid{42});
  EXPECT_EQ(roundTrip(uid, PlistFormat::Binary), uid);
  EXPECT_EQ(roundTrip(uid, PlistFormat::Xml), QVariant(QVariantMap{{"CF$UID", qint64(42)}}));
}

TEST_P(PropertyListRoundTrip, WholeSecondDatesSurviveBeforeAndAfter2001) {
  const QDateTime dates[] = {utc(kEpoch2001Ms), utc(kEpoch2001Ms + 86'400'000LL * 3650 + 1000), utc(kEpoch2001Ms - 1000),
                             utc(-1'000'000'000'000LL) /* 1938 */, utc(1700000000000LL)};
  test::forEachRow(dates, [&](const QDateTime &date) {
    SCOPED_TRACE(qPrintable(date.toString(Qt::ISODateWithMs)));
    const QVariant back = roundTrip(date, GetParam());
    ASSERT_EQ(back.typeId(), QMetaType::QDateTime);
    EXPECT_EQ(back.toDateTime(), date);
    EXPECT_EQ(back.toDateTime().timeSpec(), Qt::UTC);
  });
}

TEST_P(PropertyListRoundTrip, NegativeIntegersInsideContainersStayNegative) {
  const QVariantMap value{{"offset", -20}, {"list", QVariantList{-1, -65536}}};
  const QVariantMap back = roundTrip(value, GetParam()).toMap();
  EXPECT_EQ(back.value("offset").toLongLong(), -20);
  EXPECT_EQ(back.value("list").toList().value(1).toLongLong(), -65536);
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListRoundTrip, ::testing::Values(PlistFormat::Xml, PlistFormat::Binary),
                         [](const auto &info) { return info.param == PlistFormat::Xml ? "Xml" : "Binary"; });

TEST(PropertyList, BinaryDatesKeepMillisecondsIncludingJustBefore2001) {
  const qint64 offsets[] = {250, 1500, -250, -1500, -86'400'123LL};
  for (qint64 offset : offsets) {
    SCOPED_TRACE(offset);
    const QDateTime date = utc(kEpoch2001Ms + offset);
    EXPECT_EQ(roundTrip(date, PlistFormat::Binary).toDateTime(), date);
  }
}

TEST(PropertyList, XmlDatesKeepWholeSeconds) {
  const QDateTime date = utc(kEpoch2001Ms + 90'750);
  EXPECT_EQ(roundTrip(date, PlistFormat::Xml).toDateTime(), utc(kEpoch2001Ms + 90'000));
}

TEST(PropertyList, FormatIsDetectedFromTheData) {
  const QVariantMap value{{"key", "value"}};
  auto xml = PropertyList::toData(value, PlistFormat::Xml);
  auto binary = PropertyList::toData(value, PlistFormat::Binary);
  ASSERT_TRUE(xml && binary);
  EXPECT_TRUE(xml->startsWith("<?xml"));
  EXPECT_TRUE(binary->startsWith("bplist00"));
  EXPECT_EQ(PropertyList::fromData(*xml).value_or(QVariant()), QVariant(value));
  EXPECT_EQ(PropertyList::fromData(*binary).value_or(QVariant()), QVariant(value));
}

TEST(PropertyList, ReadsAHandWrittenXmlFile) {
  const QByteArray xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\"><dict>\n"
      "  <key>HotKeyCaptureFlags</key><integer>1179648</integer>\n"
      "  <key>Offset</key><integer>-12</integer>\n"
      "  <key>Name</key><string>Vesk</string>\n"
      "  <key>On</key><true/>\n"
      "  <key>When</key><date>2009-06-15T12:30:00Z</date>\n"
      "  <key>Blob</key><data>AAEC</data>\n"
      "</dict></plist>\n";
  auto value = PropertyList::fromData(xml);
  ASSERT_TRUE(value) << qPrintable(value.error());
  const QVariantMap map = value->toMap();
  EXPECT_EQ(map.value("HotKeyCaptureFlags").toLongLong(), 0x120000);
  EXPECT_EQ(map.value("Offset").toLongLong(), -12);
  EXPECT_EQ(map.value("Name").toString(), "Vesk");
  EXPECT_EQ(map.value("On"), QVariant(true));
  EXPECT_EQ(map.value("When").toDateTime(), QDateTime::fromString("2009-06-15T12:30:00Z", Qt::ISODate));
  EXPECT_EQ(map.value("Blob").toByteArray(), QByteArray("\x00\x01\x02", 3));
}

TEST(PropertyList, BadInputGivesAnErrorNeverACrash) {
  auto good = PropertyList::toData(QVariantMap{{"a", QVariantList{1, "two", 3.0}}, {"b", QByteArray(40, 'x')}},
                                   PlistFormat::Binary);
  ASSERT_TRUE(good);
  // A binary list whose only array holds itself.
  QByteArray cyclic("bplist00\xa1\x00\x08", 11);
  cyclic += QByteArray(6, '\0') + QByteArray("\x01\x01", 2) + QByteArray(7, '\0') + '\x01' +
            QByteArray(8, '\0') + QByteArray(7, '\0') + '\x0a';
  const struct {
    const char *name;
    QByteArray data;
  } cases[] = {
      {"empty", QByteArray()},
      {"garbage", QByteArray("hello, this is not a property list")},
      {"binary magic only", QByteArray("bplist00")},
      {"truncated binary", good->left(good->size() / 2)},
      {"binary without trailer", good->left(good->size() - 32)},
      {"binary cycle", cyclic},
      {"truncated xml", QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>")},
      {"xml with unknown tag", QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><colour/></plist>")},
      {"random bytes", QByteArray::fromHex("00ff13a7c4e2b1001122334455")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto value = PropertyList::fromData(c.data);
    EXPECT_FALSE(value.has_value());
    if (!value) {
      EXPECT_FALSE(value.error().isEmpty());
    }
  }
  // Every prefix of a good binary list is rejected or read, never a crash.
  for (qsizetype length = 0; length < good->size(); ++length) {
    (void)PropertyList::fromData(good->left(length));
  }
}

// A binary list of one dictionary {key: "x"}, the key object given raw (marker and bytes).
QByteArray dictionaryWithKey(const QByteArray &keyObject) {
  QByteArray data = "bplist00";
  const QList<QByteArray> objects = {QByteArray("\xd1\x01\x02", 3), keyObject, QByteArray("\x51" "x", 2)};
  QByteArray table;
  for (const QByteArray &object : objects) {
    table += char(data.size());
    data += object;
  }
  const char tableOffset = char(data.size());
  data += table;
  data += QByteArray(6, '\0') + char(1) + char(1);
  data += QByteArray(7, '\0') + char(objects.size()) + QByteArray(8, '\0') + QByteArray(7, '\0') + tableOffset;
  return data;
}

TEST(PropertyList, DatesThatCouldNotBeWrittenAgainAreRefusedWhenRead) {
  // A binary list holding one date: far outside what a file can hold, a save of whatever read it
  // would fail from then on.
  const auto dateList = [](double seconds) {
    QByteArray data = "bplist00";
    data += char(0x33);
    quint64 bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    for (int shift = 56; shift >= 0; shift -= 8) data += char(bits >> shift);
    data += char(8);   // the offset table: one 1-byte offset
    data += QByteArray(6, '\0') + char(1) + char(1) + QByteArray(7, '\0') + char(1) + QByteArray(8, '\0') +
            QByteArray(7, '\0') + char(17);
    return data;
  };
  const auto fine = PropertyList::fromData(dateList(-31.5));
  ASSERT_TRUE(fine) << qPrintable(fine.error());
  EXPECT_EQ(fine->toDateTime(), utc(kEpoch2001Ms - 31500));
  for (const double seconds : {-1.1e308, 4e9, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(seconds);
    const auto refused = PropertyList::fromData(dateList(seconds));
    EXPECT_FALSE(refused.has_value());
  }
}

TEST(PropertyList, DictionaryKeysWithANulCharacterAreAnError) {
  // libplist ends the process on such a key; it must be refused before libplist reads it.
  const struct {
    const char *name;
    QByteArray keyObject;
    bool readable;
  } cases[] = {
      {"plain key", QByteArray("\x52" "ab", 3), true},
      {"ASCII key with NUL", QByteArray("\x53" "a\0b", 4), false},
      {"UTF-16 key with NUL", QByteArray("\x62\0a\0\0", 5), false},
      {"UTF-16 key", QByteArray("\x62\0a\0b", 5), true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto value = PropertyList::fromData(dictionaryWithKey(c.keyObject));
    EXPECT_EQ(value.has_value(), c.readable) << (value ? "" : qPrintable(value.error()));
    if (value) {
      EXPECT_EQ(value->toMap().value("ab").toString(), "x");
    }
  }
}

// libplist writes a text only up to its first NUL: a text is read that way too, so what is read
// is what a save writes back (a history item read and saved again reads the same).
TEST(PropertyList, TextsWithANulCharacterReadAsTheyAreWrittenBack) {
  const auto arrayOfOneText = [](const QByteArray &textObject) {
    QByteArray data = QByteArray("bplist00\xa1\x01", 10) + textObject;
    data += char(8);
    data += char(10);
    data += QByteArray(6, '\0') + char(1) + char(1);
    data += QByteArray(7, '\0') + char(2) + QByteArray(8, '\0') + QByteArray(7, '\0') + char(10 + textObject.size());
    return data;
  };
  const QByteArray textObjects[] = {QByteArray("\x53" "a\0b", 4), QByteArray("\x63\0a\0\0\0b", 7)};
  test::forEachRow(textObjects, [&](const QByteArray &textObject) {
    SCOPED_TRACE(textObject.toHex().constData());
    const auto value = PropertyList::fromData(arrayOfOneText(textObject));
    ASSERT_TRUE(value) << qPrintable(value.error());
    EXPECT_EQ(value->toList(), QVariantList{QStringLiteral("a")});
    test::forEachRow({PlistFormat::Xml, PlistFormat::Binary}, [&](PlistFormat format) {
      const auto written = PropertyList::toData(*value, format);
      ASSERT_TRUE(written);
      EXPECT_EQ(PropertyList::fromData(*written), value);
    });
  });
}

TEST(PropertyList, ValuesAPropertyListCannotHoldAreRefused) {
  const struct {
    const char *name;
    QVariant value;
    const char *errorMentions;
  } cases[] = {
      {"nil", QVariant(), "nil"},
      {"point", QPoint(1, 2), "QPoint"},
      {"nested point", QVariantMap{{"where", QVariantList{1, QPoint(1, 2)}}}, "where"},
      {"unsigned above int64", QVariant(std::numeric_limits<quint64>::max()), "too large"},
      {"invalid date", QDateTime(), "date"},
  };
  test::forEachRow(cases, [&](const auto &c) {
    test::forEachRow({PlistFormat::Xml, PlistFormat::Binary}, [&](PlistFormat format) {
      auto data = PropertyList::toData(c.value, format);
      ASSERT_FALSE(data.has_value());
      EXPECT_TRUE(data.error().contains(QLatin1String(c.errorMentions))) << qPrintable(data.error());
    });
  });
}

// A binary list of `count` arrays where array i holds `fan` references to array i+1 (the last is
// empty), with 4-byte offsets and references.
QByteArray chainedArrays(quint32 count, int fan) {
  QByteArray objects;
  QList<quint32> offsets;
  const auto be32 = [](quint32 v) {
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
  };
  for (quint32 i = 0; i < count; ++i) {
    offsets << quint32(8 + objects.size());
    if (i + 1 == count) {
      objects += char(0xA0);
      continue;
    }
    objects += char(0xA0 | fan);
    for (int f = 0; f < fan; ++f) objects += be32(i + 1);
  }
  QByteArray data = "bplist00" + objects;
  const quint32 tableOffset = quint32(data.size());
  for (quint32 offset : offsets) data += be32(offset);
  data += QByteArray(6, '\0') + char(4) + char(4);
  data += QByteArray(4, '\0') + be32(count) + QByteArray(8, '\0') + QByteArray(4, '\0') + be32(tableOffset);
  return data;
}

QByteArray nestedXmlArrays(int depth) {
  QByteArray xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  for (int i = 0; i < depth; ++i) xml += "<array>";
  for (int i = 0; i < depth; ++i) xml += "</array>";
  return xml + "</plist>";
}

// A binary list of one data object of `dataBytes` bytes and `levels` arrays above it, each holding
// `fan` references to the one below: small on disk, fan^levels copies of the data once expanded.
QByteArray sharedDataTree(int dataBytes, int fan, int levels) {
  QByteArray data = "bplist00";
  QList<quint32> offsets;
  offsets << quint32(data.size());
  data += char(0x4F);   // data, long length
  data += char(0x12);   // a 4-byte integer follows
  for (int shift : {24, 16, 8, 0}) data += char(dataBytes >> shift);
  data += QByteArray(dataBytes, 'd');
  for (int level = 1; level <= levels; ++level) {
    offsets << quint32(data.size());
    data += char(0xA0 | fan);
    for (int f = 0; f < fan; ++f) data += char(level - 1);   // 1-byte references
  }
  const quint32 tableOffset = quint32(data.size());
  for (quint32 offset : offsets) {
    for (int shift : {24, 16, 8, 0}) data += char(offset >> shift);
  }
  data += QByteArray(6, '\0') + char(4) + char(1);
  data += QByteArray(7, '\0') + char(offsets.size());
  data += QByteArray(7, '\0') + char(offsets.size() - 1);   // the top array
  data += QByteArray(4, '\0');
  for (int shift : {24, 16, 8, 0}) data += char(tableOffset >> shift);
  return data;
}

// XML that opens `depth` arrays behind `prefix` and never closes them: libplist builds the whole
// chain before it finds the end missing, then frees it recursively.
QByteArray unclosedXmlArrays(const QByteArray &prefix, int depth, const QByteArray &tag = "<array>") {
  QByteArray xml = prefix;
  xml.reserve(prefix.size() + depth * tag.size());
  for (int i = 0; i < depth; ++i) xml += tag;
  return xml;
}

TEST(PropertyList, DeepOrExplodingInputIsAnErrorNotACrash) {
  // Each of these takes libplist itself past its stack or into gigabytes.
  const struct {
    const char *name;
    QByteArray data;
  } cases[] = {
      {"binary nested 200000 deep", chainedArrays(200'000, 1)},
      {"binary shared arrays expanding to 2^40 values", chainedArrays(40, 2)},
      // Under the overall limit, but half a million values from 300 bytes take seconds to read.
      {"binary shared arrays expanding to 2^19 values", chainedArrays(19, 2)},
      {"binary 4 KB of shared data expanding to 256 MB in 70000 values", sharedDataTree(4000, 16, 4)},
      {"xml nested 1000000 deep", nestedXmlArrays(1'000'000)},
      // libplist takes only a double quote as a quote: a single one hides nothing from it.
      {"xml deep behind a single-quoted attribute",
       unclosedXmlArrays("<plist><array x='>", 180'000)},
      {"xml deep behind a '>' quoted in a processing instruction",
       unclosedXmlArrays("<?x \">\" \"<!--\" ?><plist>", 180'000) + "-->"},
      {"xml deep behind a quoted '>' in the DOCTYPE",
       unclosedXmlArrays("<!DOCTYPE plist \">\" \"<!--\"><plist>", 180'000) + "-->"},
      // libplist reads the name as a C string: "array\0junk" is an array to it.
      {"xml deep with NULs in the names", unclosedXmlArrays("<plist>", 180'000, QByteArray("<array\0x>", 9))},
      {"xml deep behind a comment in a string", unclosedXmlArrays("<plist><array><string>a<!-- </string> --></string>", 180'000)},
  };
  test::forEachRow(cases, [&](const auto &c) {
    auto value = PropertyList::fromData(c.data);
    ASSERT_FALSE(value.has_value());
    EXPECT_FALSE(value.error().isEmpty());
  });
}

TEST(PropertyList, ModerateNestingAndSharingStillRead) {
  auto binary = PropertyList::fromData(chainedArrays(300, 1));
  ASSERT_TRUE(binary) << qPrintable(binary.error());
  auto shared = PropertyList::fromData(chainedArrays(12, 2));   // 4095 arrays once expanded
  ASSERT_TRUE(shared) << qPrintable(shared.error());
  EXPECT_EQ(shared->toList().size(), 2);
  // A written list shares equal texts: 20000 of them are more values than a small file may expand
  // to, but no more than its bytes.
  const QVariantList same(20'000, QStringLiteral("same"));
  const auto written = PropertyList::toData(same, PlistFormat::Binary);
  ASSERT_TRUE(written) << qPrintable(written.error());
  auto sameBack = PropertyList::fromData(*written);
  ASSERT_TRUE(sameBack) << qPrintable(sameBack.error());
  EXPECT_EQ(sameBack->toList().size(), 20'000);
  auto xml = PropertyList::fromData(nestedXmlArrays(300));
  ASSERT_TRUE(xml) << qPrintable(xml.error());
  // Comments and CDATA do not count as nesting.
  QByteArray commented = "<?xml version=\"1.0\"?><plist version=\"1.0\"><!-- ";
  for (int i = 0; i < 2000; ++i) commented += "<array>";
  commented += " --><string><![CDATA[<dict><dict>]]></string></plist>";
  auto withComment = PropertyList::fromData(commented);
  ASSERT_TRUE(withComment) << qPrintable(withComment.error());
}

// The nesting of a value read back: 0 for a scalar, 1 for an empty container.
int depthOf(const QVariant &value) {
  int deepest = 0;
  if (value.typeId() == QMetaType::QVariantList) {
    for (const QVariant &child : value.toList()) deepest = std::max(deepest, depthOf(child));
    return deepest + 1;
  }
  if (value.typeId() == QMetaType::QVariantMap) {
    for (const QVariant &child : value.toMap()) deepest = std::max(deepest, depthOf(child));
    return deepest + 1;
  }
  return 0;
}

TEST(PlistInputCheck, XmlIsTokenisedAsLibplistDoes) {
  // With a limit of 2, the check must refuse every one of these that libplist reads three deep,
  // and pass the ones it reads two deep: each hides or fakes nesting for a reader whose idea of
  // tags, quotes, comments or CDATA differs from libplist's.
  const struct {
    const char *name;
    QByteArray xml;
  } cases[] = {
      {"plain", "<plist><array><array><array/></array></array></plist>"},
      {"single quote", "<plist><array x='><array><array></array></array></array></plist>"},
      {"single quote inside double quotes", "<plist><array x=\"'>\"><array></array></array></plist>"},
      {"quoted > in a processing instruction", "<?x \">\" ?><plist><array><array></array></array></plist>"},
      {"comment in a processing instruction", "<?x \"<!--\" ?><plist><array><array><array></array></array></array></plist>"},
      {"CDATA in a string", "<plist><array><string><![CDATA[</string><array><array>]]></string></array></plist>"},
      {"comment in a string", "<plist><array><string>a<!-- </string> --></string><array><array></array></array></array></plist>"},
      {"comment between elements", "<plist><array><!-- <array><array> --><array></array></array></plist>"},
      {"empty containers", "<plist><array><array/><array /><array x=\"1\"/></array></plist>"},
      {"name with a NUL", QByteArray("<plist><array><array\0x><array></array></array></array></plist>", 63)},
      {"closing tag with spaces", "<plist><array><array></array ><array><array></array></array></array></plist>"},
      {"key in a dictionary", "<plist><dict><key>a</key><array><array></array></array></dict></plist>"},
      {"internal DTD subset", "<!DOCTYPE plist [ <!ENTITY x \"]>\"> ]><plist><array><array><array/></array></array></plist>"},
  };
  PlistInputCheck::Limits limits;
  limits.maxDepth = 2;
  test::forEachRow(cases, [&](const auto &c) {
    const auto read = PropertyList::fromData(c.xml);
    ASSERT_TRUE(read.has_value()) << qPrintable(read.error());
    const int depth = depthOf(*read);
    EXPECT_EQ(PlistInputCheck::checkXml(c.xml, limits).has_value(), depth <= 2) << "libplist read " << depth << " deep";
  });
}

TEST(PropertyList, DeepValuesAreRefusedWhenWriting) {
  QVariant value = QVariantList{};
  for (int i = 0; i < 5000; ++i) {
    value = QVariantList{value};
  }
  EXPECT_FALSE(PropertyList::toData(value, PlistFormat::Binary).has_value());
}

TEST(PropertyList, FilesAreWrittenPrivatelyAndReadBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath("settings.plist");
  const QVariantMap value{{"a", 1}, {"b", "two"}};
  ASSERT_TRUE(PropertyList::writeFile(path, value, PlistFormat::Xml));
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(PropertyList::readFile(path).value_or(QVariant()), QVariant(value));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.plist"});

  auto missing = PropertyList::readFile(dir.filePath("missing.plist"));
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().contains("missing.plist"));
}

}  // namespace

namespace vesk {
namespace {

QByteArray xmlWithStrings(const QList<QByteArray> &texts) {
  QByteArray xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>";
  for (const QByteArray &text : texts) xml += "<string>" + text + "</string>";
  return xml + "</array></plist>";
}

// libplist decodes entities in time that grows with the square of a text's length: a 7 MB file of
// "&amp;" took two minutes at every start. Such a file is refused (and so kept aside) at once;
// entities spread over many short texts, as real settings have them, still read.
TEST(PropertyList, TextsTooCostlyToDecodeAreRefused) {
  QByteArray many;
  for (int i = 0; i < 200'000; ++i) many += "&amp;";
  auto refused = PropertyList::fromData(xmlWithStrings({many}));
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().contains("entities")) << qPrintable(refused.error());

  QList<QByteArray> spread(50'000, "a=1&amp;b=2&lt;3&gt;");
  auto read = PropertyList::fromData(xmlWithStrings(spread));
  ASSERT_TRUE(read.has_value()) << qPrintable(read.error());
  EXPECT_EQ(read->toList().size(), 50'000);
  EXPECT_EQ(read->toList().first().toString(), "a=1&b=2<3>");
}

// One limit for reading and writing: a binary file whose shared values would be written back larger
// than a list file may be is refused when read, and nothing larger is ever written.
TEST(PropertyList, WhatCannotBeReadBackIsNeitherAcceptedNorWritten) {
  QTemporaryDir dir;
  // 60 keys sharing one 1 MB string: libplist writes the string once, about 1 MB in all.
  const QString megabyte(1 << 20, u'x');
  QVariantMap shared;
  for (int i = 0; i < 60; ++i) shared.insert(QString("key%1").arg(i), megabyte);
  const auto binary = PropertyList::toData(shared, PlistFormat::Binary);
  ASSERT_TRUE(binary.has_value());
  ASSERT_LT(binary->size(), PropertyList::kMaxFileBytes);
  const QString path = dir.filePath("shared.plist");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(*binary);
  file.close();
  auto read = PropertyList::read(path);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().kind, PropertyList::ReadError::Kind::Malformed);

  const QString written = dir.filePath("written.plist");
  ASSERT_TRUE(PropertyList::writeFile(written, QVariantMap{{"a", 1}}, PlistFormat::Xml));
  const QByteArray before = [&] {
    QFile f(written);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  test::forEachRow({PlistFormat::Xml, PlistFormat::Binary}, [&](const auto format) {
    auto refused = PropertyList::writeFile(written, shared, format);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().contains("not written")) << qPrintable(refused.error());
  });
  QFile f(written);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"shared.plist", "written.plist"}));
}

}  // namespace
}  // namespace vesk
