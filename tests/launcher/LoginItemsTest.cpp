// Launch at login as an XDG autostart entry: only our own entry is written, found or removed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "platform/Paths.h"
#include "launcher/LoginItems.h"
#include "support/TableRows.h"
#include "support/TempHome.h"

namespace vesk {
namespace {

// Each test gets its own TempHome, and the helpers read and write files in Paths::autostartDir()
// beside what LoginItems writes there.
class LoginItemsTest : public ::testing::Test {
 protected:
  test::TempHome home;

  QString entry(const QString &name) const { return Paths::autostartDir() + "/" + name; }
  static QByteArray read(const QString &path) {
    QFile file(path);
    // A missing or unreadable file reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static void write(const QString &path, const QByteArray &contents) {
    // Creates the folder first, since a fresh home may lack it.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
  }
  // Only .desktop files are listed, sorted by name, so the lists compare in a fixed order.
  QStringList entries() const { return QDir(Paths::autostartDir()).entryList({"*.desktop"}, QDir::Files, QDir::Name); }
};

TEST_F(LoginItemsTest, EnableWritesOneEntryAndDisableRemovesIt) {
  EXPECT_FALSE(LoginItems::bundlePathEnabledInLoginItems());
  ASSERT_TRUE(LoginItems::enableBundlePathInLoginItems(true, "/opt/vesk/bin/vesk"));
  // A second enable with the same path still leaves a single entry.
  ASSERT_TRUE(LoginItems::enableBundlePathInLoginItems(true, "/opt/vesk/bin/vesk"));
  EXPECT_EQ(entries(), QStringList{"vesk.desktop"});
  EXPECT_TRUE(read(entry("vesk.desktop")).contains("\nExec=/opt/vesk/bin/vesk\n"));
  EXPECT_TRUE(LoginItems::bundlePathEnabledInLoginItems());
  ASSERT_TRUE(LoginItems::enableBundlePathInLoginItems(false));
  EXPECT_TRUE(entries().isEmpty());
  EXPECT_FALSE(LoginItems::bundlePathEnabledInLoginItems());
}

TEST_F(LoginItemsTest, AMovedProgramRewritesItsEntryInsteadOfAddingOne) {
  // Enabling again from another path rewrites vesk.desktop, leaving one entry whose Exec line
  // holds the newer path.
  ASSERT_TRUE(LoginItems::enableBundlePathInLoginItems(true, "/old/place/vesk"));
  ASSERT_TRUE(LoginItems::enableBundlePathInLoginItems(true, "/new/place/vesk"));
  EXPECT_EQ(entries(), QStringList{"vesk.desktop"});
  EXPECT_TRUE(read(entry("vesk.desktop")).contains("\nExec=/new/place/vesk\n"));
}

TEST_F(LoginItemsTest, SomeoneElsesEntryIsNeitherFoundNorWrittenNorRemoved) {
  // Another program's (or the user's) entry with our file name and our program's name.
  const QByteArray foreign = "[Desktop Entry]\nType=Application\nName=vesk\nExec=/usr/bin/vesk --their-way\n";
  // This entry lacks the X-Vesk-Autostart line that the hidden entry below carries. It is left
  // byte for byte as it was, and our entry goes to vesk-1.desktop instead, which is the only file
  // removed on disable.
  write(entry("vesk.desktop"), foreign);
  write(entry("other.desktop"), "[Desktop Entry]\nType=Application\nName=Other\nExec=/opt/other/vesk\n");
  EXPECT_FALSE(LoginItems::bundlePathEnabledInLoginItems());
  ASSERT_TRUE(LoginItems::enableBundlePathInLoginItems(true, "/opt/vesk/bin/vesk"));
  EXPECT_EQ(read(entry("vesk.desktop")), foreign);
  EXPECT_EQ(entries(), (QStringList{"other.desktop", "vesk-1.desktop", "vesk.desktop"}));
  EXPECT_TRUE(LoginItems::bundlePathEnabledInLoginItems());
  ASSERT_TRUE(LoginItems::enableBundlePathInLoginItems(false));
  EXPECT_EQ(entries(), (QStringList{"other.desktop", "vesk.desktop"}));
  EXPECT_EQ(read(entry("vesk.desktop")), foreign);
}

TEST_F(LoginItemsTest, AHiddenEntryDoesNotCountAsEnabled) {
  // The entry carries the X-Vesk-Autostart mark but also Hidden=true, so it counts as disabled.
  // Enabling must then leave an entry that does count.
  write(entry("vesk.desktop"), "[Desktop Entry]\nType=Application\nExec=vesk\nHidden=true\nX-Vesk-Autostart=true\n");
  EXPECT_FALSE(LoginItems::bundlePathEnabledInLoginItems());
  ASSERT_TRUE(LoginItems::enableBundlePathInLoginItems(true, "/opt/vesk/bin/vesk"));
  EXPECT_TRUE(LoginItems::bundlePathEnabledInLoginItems());
}

struct QuoteCase {
  const char *name;
  const char *path;
  const char *exec;
};

class ExecQuoteTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(ExecQuoteTest, ExecLineQuoting) {
  const auto quoted = LoginItems::quoteExecArgument(QString::fromUtf8(GetParam().path));
  ASSERT_TRUE(quoted);
  EXPECT_EQ(quoted->toStdString(), GetParam().exec);
}

// In the written Exec line, each $, " and ` gets an Exec-level backslash that the value escape
// then doubles, so two backslashes precede it, and a backslash in the path becomes four. Any of
// these, or a space, wraps the path in double quotes, while % alone is only doubled to %% and
// non-ASCII letters pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExecQuoteTest,
    ::testing::Values(QuoteCase{"plain", "/usr/bin/vesk", "/usr/bin/vesk"},
                      QuoteCase{"space", "/home/me/My Apps/vesk", "\"/home/me/My Apps/vesk\""},
                      QuoteCase{"dollar", "/opt/$HOME/vesk", "\"/opt/\\\\$HOME/vesk\""},
                      QuoteCase{"quote_and_backtick", "/opt/a\"b`c/vesk", "\"/opt/a\\\\\"b\\\\`c/vesk\""},
                      QuoteCase{"backslash", "/opt/back\\slash/vesk", "\"/opt/back\\\\\\\\slash/vesk\""},
                      QuoteCase{"percent", "/opt/100%/vesk", "/opt/100%%/vesk"},
                      QuoteCase{"unicode", "/opt/ünïcode/vesk", "/opt/ünïcode/vesk"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ExecQuote, ControlCharactersAreRefused) {
  // A path holding a newline or tab gets no Exec argument at all, and the error kind is
  // UnsafePath.
  test::forEachRow({"/opt/new\nline/vesk", "/opt/tab\there/vesk"}, [&](const char *path) {
    const auto quoted = LoginItems::quoteExecArgument(path);
    ASSERT_FALSE(quoted.has_value()) << path;
    EXPECT_EQ(quoted.error().kind, LoginItems::Error::Kind::UnsafePath) << path;
  });
}

TEST_F(LoginItemsTest, TheWrittenEntryParsesBackToThePathAsADesktopReaderSeesIt) {
  // Read back with the rules of the desktop-entry format: value escapes first, then the Exec
  // quoting, as a shell-free launcher does.
  const QString path = "/tmp/odd \"dir\" $x/back\\slash 50%/vesk";
  ASSERT_TRUE(LoginItems::enableBundlePathInLoginItems(true, path));
  QString exec;
  for (const QString &line : QString::fromUtf8(read(entry("vesk.desktop"))).split('\n')) {
    if (line.startsWith("Exec=")) exec = line.mid(5);
  }
  // Value level: "\\" is one backslash; field codes: "%%" is one percent.
  QString value;
  // The first pass undoes the value level: a backslash keeps the next character and %% becomes %.
  // For example, the two backslashes written before the $ of $x come out as one.
  for (int i = 0; i < exec.size(); ++i) {
    if (exec[i] == '\\' && i + 1 < exec.size()) {
      value += exec[++i];
    } else if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
      value += '%';
      ++i;
    } else {
      value += exec[i];
    }
  }
  ASSERT_TRUE(value.startsWith('"') && value.endsWith('"'));
  QString argument;
  // The second pass drops the surrounding quotes and the Exec-level backslash before each escaped
  // character, leaving the $ alone; the result must equal the original path.
  for (int i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '\\' && i + 2 < value.size()) {
      argument += value[++i];
    } else {
      argument += value[i];
    }
  }
  EXPECT_EQ(argument, path);
}

}  // namespace
}  // namespace vesk
