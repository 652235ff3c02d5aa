// The desktop's opener as the program runs it: an xdg-open on the PATH that notes its arguments and
// ends as a real one does, with a browser (0), with none (3), or no xdg-open at all. Only its exit
// status says whether anything opened.
#include "platform/DesktopOpener.h"
#include "support/TableRows.h"
#include "support/Wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace vesk {
namespace {

using Result = std::expected<void, DesktopOpener::Error>;

class DesktopOpenerTest : public ::testing::Test {
 protected:
  // An xdg-open that writes each argument on a line of `args` and exits with `status`; the
  // PATH holds only its folder.
  void installOpener(int status) {
    QFile script(bin.filePath("xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n"
                                "exit %2\n")
                     .arg(argsFile(), QString::number(status))
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QString argsFile() const { return bin.filePath("args"); }
  QStringList argsGiven() const {
    QFile file(argsFile());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

  // Opens `target` and waits for the answer.
  Result open(const QUrl &target) {
    std::optional<Result> answer;
    int answers = 0;
    DesktopOpener::open(target, [&](const Result &result) {
      answer = result;
      ++answers;
    });
    EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }, 20'000));
    test::waitForQueuedCalls();
    EXPECT_EQ(answers, 1);
    return answer.value_or(std::unexpected(DesktopOpener::Error{}));
  }

  void SetUp() override { qputenv("PATH", QFile::encodeName(bin.path())); }
  void TearDown() override { qputenv("PATH", savedPath); }

  QTemporaryDir bin;
  const QByteArray savedPath = qgetenv("PATH");
};

TEST_F(DesktopOpenerTest, OnlyTheOpenersExitStatusSaysWhetherAnythingOpened) {
  // The target arrives as one argument, whatever it holds; a file:// address as its path.
  const QUrl page(QStringLiteral("https://example.test/a page?q=1&r='x'\";ls"));
  installOpener(0);
  EXPECT_TRUE(open(page).has_value());
  EXPECT_EQ(argsGiven(), QStringList{QString::fromUtf8(page.toEncoded())});
  EXPECT_TRUE(open(QUrl::fromLocalFile(QStringLiteral("/tmp/My Capture.png"))).has_value());
  EXPECT_EQ(argsGiven(), QStringList{QStringLiteral("/tmp/My Capture.png")});

  // No browser: xdg-open starts, finds nothing to open with and says so.
  installOpener(3);
  const Result none = open(page);
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().kind, DesktopOpener::Error::Kind::NothingOpened);
  EXPECT_TRUE(none.error().text.contains(QStringLiteral("3"))) << none.error().text.toStdString();

  // No xdg-open at all.
  QFile::remove(bin.filePath("xdg-open"));
  const Result missing = open(page);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, DesktopOpener::Error::Kind::NotStarted);
}

TEST_F(DesktopOpenerTest, WhatIsNoAbsoluteAddressIsNeverHandedToTheOpener) {
  installOpener(0);
  // A relative address could be read as one of xdg-open's options ("--help").
  const QUrl targets[] = {QUrl(QStringLiteral("--help")), QUrl(QStringLiteral("page.html")),
                          QUrl::fromLocalFile(QStringLiteral("relative/file.png")), QUrl()};
  test::forEachRow(targets, [&](const QUrl &target) {
    const Result refused = open(target);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, DesktopOpener::Error::Kind::BadTarget);
  });
  EXPECT_FALSE(QFile::exists(argsFile()));
}

}  // namespace
}  // namespace vesk
