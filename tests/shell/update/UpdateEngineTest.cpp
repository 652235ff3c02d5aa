// The updater's parts without the network: the feed reader, the grace texts, the feed file, the
// signature check and the unpacking.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include "UpdatePackageMaker.h"
#include "platform/UserDefaults.h"
#include "shell/update/PackageSignature.h"
#include "shell/update/PackageUnpacker.h"
#include "shell/update/UpdateFeed.h"
#include "shell/update/UpdateFeedLocation.h"
#include "shell/update/UpdateGrace.h"
#include "support/TableRows.h"
#include "support/TempHome.h"

namespace vesk {
namespace {

// A 64-byte value passes the feed's signature-length rule; its bytes are never checked against a
// key in these feed tests.
QByteArray sig() { return QByteArray(64, 'S'); }

TEST(UpdateFeedTest, PicksTheHighestLaterVersionAndSkipsBadItems) {
  // Only 1.2, 1.10 and 0.9 survive parsing. The other four are each dropped for one reason: plain
  // HTTP, a zero length, a signature that is not 64 bytes, or a version holding a path.
  const QByteArray xml = test::feedXml({
      {"1.2", "https://u.example/vesk-1.2.tar.gz", 10, sig()},
      {"1.10", "https://u.example/vesk-1.10.tar.gz", 10, sig(), "48", true},
      {"0.9", "https://u.example/vesk-0.9.tar.gz", 10, sig()},
      {"2.0", "http://u.example/vesk-2.0.tar.gz", 10, sig()},     // not HTTPS
      {"3.0", "https://u.example/vesk-3.0.tar.gz", 0, sig()},     // no length
      {"4.0", "https://u.example/vesk-4.0.tar.gz", 10, "short"},  // no 64-byte signature
      {"../5", "https://u.example/vesk-5.tar.gz", 10, sig()},     // a version that is a path
  });
  const auto items = UpdateFeed::parse(xml);
  ASSERT_TRUE(items.has_value()) << qPrintable(items.error().text);
  ASSERT_EQ(items->size(), 3u);
  // 1.10 wins over 1.2 even though it sorts lower as text, and 0.9 is older than 1.0.0 and out of
  // the running.
  const auto newest = UpdateFeed::newestLaterThan(*items, "1.0.0");
  ASSERT_TRUE(newest.has_value());
  EXPECT_EQ(newest->version, "1.10");
  EXPECT_EQ(newest->gracePeriodHours, 48);
  EXPECT_EQ(newest->signature, sig());
  // Only strictly later versions count, so asking with the newest item's own version gives
  // nothing.
  EXPECT_FALSE(UpdateFeed::newestLaterThan(*items, "1.10").has_value());
}

TEST(UpdateFeedTest, RefusesWhatIsNotAFeed) {
  // Each row must fail as BadFeed; a document type is refused even when it only declares an
  // internal entity.
  const char *bad[] = {
      "",
      "<rss><channel>",                                              // not well-formed
      "<feed/>",                                                     // not RSS
      "<!DOCTYPE rss [<!ENTITY a \"aaaa\">]><rss><channel/></rss>",  // a document type
  };
  test::forEachRow(bad, [&](const char *xml) {
    const auto items = UpdateFeed::parse(xml);
    ASSERT_FALSE(items.has_value()) << xml;
    EXPECT_EQ(items.error().kind, UpdateError::Kind::BadFeed) << xml;
  });
}

TEST(UpdateFeedTest, GracePeriodOnlyFromWholeNumbers) {
  const struct {
    const char *text;
    std::optional<int> hours;
  } cases[] = {{"48", 48},
               {" 0 ", 0},
               {"-5", 0},
               {"abc", std::nullopt},
               {"", std::nullopt},
               {"12abc", std::nullopt},
               {"1.5", std::nullopt},
               {"99999999999", std::numeric_limits<int>::max()}};
  // Surrounding spaces are allowed and negatives clamp to 0. Any non-digit or a fraction gives no
  // value. A number beyond int's range saturates at its maximum rather than wrapping.
  for (const auto &c : cases) EXPECT_EQ(UpdateFeed::gracePeriodFromText(c.text), c.hours) << c.text;
}

TEST(UpdateGraceTest, MessagesByHoursRemaining) {
  const struct {
    qint64 hours;
    const char *text;
    bool needsUpdate;
  } cases[] = {
      {-3, "Vesk must be updated before you can share.", true},
      {0, "Vesk must be updated before you can share.", true},
      {1, "Vesk must be updated within the next hour.", false},
      {2, "Vesk must be updated within the next 2 hours.", false},
      {23, "Vesk must be updated within the next 23 hours.", false},
      {24, "Vesk must be updated by tomorrow.", false},
      {47, "Vesk must be updated by tomorrow.", false},
      {48, "Vesk must be updated within the next 2 days.", false},
      {71, "Vesk must be updated within the next 2 days.", false},
      {336, "Vesk must be updated within the next 14 days.", false},
  };
  // Below 24 hours the count is in hours, singular at 1; 24 to 47 reads as tomorrow. From 48 it is
  // whole days rounded down, so 71 hours gives 2 days and 336 gives 14. Zero or fewer hours means
  // an update is needed before sharing.
  for (const auto &c : cases) {
    const auto message = UpdateGrace::messageForHoursRemaining(c.hours);
    EXPECT_EQ(message.text, c.text) << c.hours;
    EXPECT_EQ(message.needsUpdate, c.needsUpdate) << c.hours;
  }
  const QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
  // 24.5 hours have passed of a 48-hour grace, leaving 23.5, which is reported as 24 rather than
  // cut to 23.
  EXPECT_EQ(UpdateGrace::hoursRemaining(start, start.addSecs(24 * 3600 + 1800), 48), 24);
}

TEST(UpdateFeedLocationTest, SystemFileFirstAndOnlyUsableLengths) {
  test::TempHome home;
  UserDefaults defaults(home.file("prefs.plist"));
  const QString system = home.file("etc");
  const QString user = home.file("user");
  QDir().mkpath(system);
  QDir().mkpath(user);
  const auto write = [](const QString &folder, const QByteArray &text) {
    QFile file(QDir(folder).filePath("VeskUpdate.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  };
  const QByteArray longUrl = "https://a.example/" + QByteArray(255 - 18, 'x');
  ASSERT_EQ(longUrl.size(), 255);

  // Nothing: the built-in feed.
  EXPECT_EQ(UpdateFeedLocation::feedURL(defaults, system, user)->toString(),
            UpdateFeedLocation::kDefaultFeedURL);
  // The user's file.
  write(user, "https://user.example/feed.xml");
  // With no system file present, the user's file is read.
  EXPECT_EQ(UpdateFeedLocation::feedURL(defaults, system, user)->host(), "user.example");
  // 255 characters: used.
  write(system, longUrl);
  // A usable system file takes precedence over the user's.
  EXPECT_EQ(UpdateFeedLocation::feedURL(defaults, system, user)->host(), "a.example");
  // 256: unusable, and it hides the user's file.
  write(system, longUrl + "x");
  EXPECT_FALSE(UpdateFeedLocation::overrideUpdateFeedURL(system, user).has_value());
  // 9 characters: ignored, and still hides the user's.
  write(system, "https://a");
  EXPECT_FALSE(UpdateFeedLocation::overrideUpdateFeedURL(system, user).has_value());
  // Not ASCII: ignored.
  EXPECT_FALSE(
      UpdateFeedLocation::feedURLFromFileContents("https://\xc3\xa9xample.example/f").has_value());
  // A plain-HTTP feed is never used.
  write(system, "http://plain.example/feed.xml");
  // For plain HTTP, feedURL gives no value at all rather than falling back to the built-in feed.
  EXPECT_FALSE(UpdateFeedLocation::feedURL(defaults, system, user).has_value());
}

class PackageTest : public ::testing::Test {
 protected:
  // The counter is shared with freshFolder, so every package and folder made in one test gets its
  // own name.
  QString writePackage(const std::vector<test::TarEntry> &entries) {
    const QString path = dir.filePath(QStringLiteral("p%1.tar.gz").arg(++count));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test::makeTarGz(entries));
    return path;
  }
  QString freshFolder() {
    const QString path = dir.filePath(QStringLiteral("out%1").arg(++count));
    QDir().mkpath(path);
    return path;
  }
  QTemporaryDir dir;
  int count = 0;
};

TEST_F(PackageTest, SignatureNeedsTheRightKeyBytesAndLength) {
  test::Ed25519Signer signer;
  test::Ed25519Signer other;
  const QString path = writePackage(test::standInEntries("1.2", "/dev/null"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const auto key = PackageSignature::publicKeyFromBase64(signer.publicKeyBase64());
  ASSERT_TRUE(key.has_value());
  const QByteArray signature = signer.sign(bytes);
  EXPECT_TRUE(PackageSignature::verifyFile(path, bytes.size(), signature, *key).has_value());
  QByteArray flipped = signature;
  flipped[10] = static_cast<char>(flipped[10] ^ 1);
  // Three refusals: a declared length one byte longer than the file, a signature from another key,
  // and the good signature with one bit flipped at byte 10. Each must report BadSignature.
  test::forEachRow({PackageSignature::verifyFile(path, bytes.size() + 1, signature, *key),
        PackageSignature::verifyFile(path, bytes.size(), other.sign(bytes), *key),
        PackageSignature::verifyFile(path, bytes.size(), flipped, *key)}, [&](const auto &refused) {
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, UpdateError::Kind::BadSignature)
        << qPrintable(refused.error().text);
  });
  // "AAAA" decodes to three bytes, far short of an Ed25519 public key's 32, so it fails as BadKey
  // rather than as a signature error.
  const auto badKey = PackageSignature::publicKeyFromBase64("AAAA");
  ASSERT_FALSE(badKey.has_value());
  EXPECT_EQ(badKey.error().kind, UpdateError::Kind::BadKey);
}

TEST_F(PackageTest, UnpacksTheTopFolderContents) {
  const QString out = freshFolder();
  // Only the contents of vesk-1.2/ land in `out`, so bin/vesk sits directly beneath it with its
  // executable bit kept.
  const auto unpacked =
      PackageUnpacker::unpack(writePackage(test::standInEntries("1.2", "/tmp/m")), "vesk-1.2", out);
  ASSERT_TRUE(unpacked.has_value()) << qPrintable(unpacked.error().text);
  const QFileInfo program(out + "/bin/vesk");
  EXPECT_TRUE(program.isFile() && program.isExecutable());
  EXPECT_TRUE(QFileInfo(out + "/share/vesk/README").isFile());
}

TEST_F(PackageTest, EntriesLeavingTheirFolderOrLinksWriteNothingOutside) {
  const struct {
    const char *name;
    test::TarEntry entry;
  } cases[] = {
      {"dot-dot", {"vesk-1.2/../../escaped", "x"}},
      {"absolute", {"/tmp/escaped", "x"}},
      {"other top folder", {"other/escaped", "x"}},
      {"symbolic link", {"vesk-1.2/bin/link", {}, '2', 0777, "/etc"}},
      {"hard link", {"vesk-1.2/bin/hard", {}, '1', 0644, "vesk-1.2/bin/vesk"}},
  };
  test::forEachRow(cases, [&](const auto &c) {
    auto entries = test::standInEntries("1.2", "/tmp/m");
    // The bad entry goes in at position 2, among the package's ordinary entries rather than first
    // or last.
    entries.insert(entries.begin() + 2, c.entry);
    // Unpacking two levels down gives a dot-dot entry somewhere to land, out/../../escaped, which
    // is then checked to be absent.
    const QString out = freshFolder() + "/a/b";
    QDir().mkpath(out);
    const auto unpacked = PackageUnpacker::unpack(writePackage(entries), "vesk-1.2", out);
    ASSERT_FALSE(unpacked.has_value());
    EXPECT_EQ(unpacked.error().kind, UpdateError::Kind::BadPackage)
        << qPrintable(unpacked.error().text);
    EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(out + "/../../escaped")));
    EXPECT_FALSE(QFileInfo::exists("/tmp/escaped"));
  });
}

TEST_F(PackageTest, CutOffOrOversizedPackagesFail) {
  const QString path = writePackage(test::standInEntries("1.2", "/tmp/m"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const QByteArray whole = file.readAll();
  // Halving the file cuts the compressed stream part-way; unpacking must report BadPackage.
  file.resize(whole.size() / 2);
  file.close();
  const auto cutOff = PackageUnpacker::unpack(path, "vesk-1.2", freshFolder());
  ASSERT_FALSE(cutOff.has_value());
  EXPECT_EQ(cutOff.error().kind, UpdateError::Kind::BadPackage);
  PackageUnpacker::Limits tiny;
  // A 10-byte total is below what the package holds, so it fails on the size limit as TooLarge
  // even though its format is sound.
  tiny.maxTotalBytes = 10;
  const auto oversized = PackageUnpacker::unpack(
      writePackage(test::standInEntries("1.2", "/tmp/m")), "vesk-1.2", freshFolder(), tiny);
  ASSERT_FALSE(oversized.has_value());
  EXPECT_EQ(oversized.error().kind, UpdateError::Kind::TooLarge);
}

}  // namespace
}  // namespace vesk
