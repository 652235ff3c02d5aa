// The desktop's opener as the program runs it: an xdg-open on the PATH that notes its arguments and
// ends as a real one does, with a browser (0), with none (3), or no xdg-open at all. Only its exit
// status says whether anything opened, and only while it ends soon: one that ran the viewer it
// chose for a while ends when that viewer does, in failure too when the viewer crashes.
#include "platform/DesktopOpener.h"
#include "support/TableRows.h"
#include "support/Wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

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

// An xdg-open that knows no desktop runs the program it chose in the foreground: it ends with
// status 4 when that viewer fails (crashed, say), and with 3 once every browser BROWSER names has
// ended in failure. Ending so at once, nothing opened; after the viewer had run a while, it showed
// the target, and the failure says nothing of the kind.
TEST_F(DesktopOpenerTest, AFailureAfterTheViewerRanAWhileIsNoTargetThatDidNotOpen) {
  // The fake's behaviour is the target's name: "late-" ones wait until the test lets them end.
  const QString release = bin.filePath("release");
  QFile script(bin.filePath("xdg-open"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
  script.write(
      QStringLiteral("#!/bin/sh\n"
                     "case \"$1\" in *late-*) while [ ! -e '%1' ]; do sleep 0.05; done ;; esac\n"
                     "case \"$1\" in\n"
                     "  *viewer-crashed) sh -c 'kill -SEGV $$'; [ $? -eq 0 ] || exit 4 ;;\n"
                     "  *opener-killed) kill -KILL $$ ;;\n"
                     "  *no-browser-left) exit 3 ;;\n"
                     "esac\n"
                     "exit 0\n")
          .arg(release)
          .toUtf8());
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  using Kind = DesktopOpener::Error::Kind;
  struct Case {
    QUrl target;
    std::optional<Kind> kind;  // none: opened
  };
  const Case cases[] = {
      {QUrl::fromLocalFile(QStringLiteral("/tmp/prompt-viewer-crashed")), Kind::NothingOpened},
      {QUrl::fromLocalFile(QStringLiteral("/tmp/prompt-opener-killed")), Kind::NothingOpened},
      {QUrl(QStringLiteral("https://example.test/prompt-no-browser-left")), Kind::NothingOpened},
      {QUrl::fromLocalFile(QStringLiteral("/tmp/late-viewer-crashed")), Kind::EndedLater},
      {QUrl::fromLocalFile(QStringLiteral("/tmp/late-opener-killed")), Kind::EndedLater},
      {QUrl(QStringLiteral("https://example.test/late-no-browser-left")), Kind::EndedLater},
      {QUrl(QStringLiteral("https://example.test/late-closed")), std::nullopt},
  };
  std::vector<std::optional<Result>> answers(std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    DesktopOpener::open(cases[i].target,
                        [&answers, i](const Result &result) { answers[i] = result; });
  ASSERT_TRUE(test::waitUntil(
      [&] {
        return std::ranges::all_of(std::span(answers).first(3),
                                   [](const auto &a) { return a.has_value(); });
      },
      20'000));
  test::pauseFor(DesktopOpener::kShownAfterMs + 500);  // the late ones' viewers show their targets
  QFile(release).open(QIODevice::WriteOnly);
  ASSERT_TRUE(test::waitUntil(
      [&] { return std::ranges::all_of(answers, [](const auto &a) { return a.has_value(); }); },
      20'000));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].target.toString().toStdString());
    const Result &result = *answers[i];
    ASSERT_EQ(result.has_value(), !cases[i].kind.has_value());
    if (!result) {
      EXPECT_EQ(result.error().kind, *cases[i].kind) << result.error().text.toStdString();
    }
  }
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
