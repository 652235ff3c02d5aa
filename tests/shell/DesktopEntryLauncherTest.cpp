/*
 * Checks how DesktopEntryLauncher turns a desktop entry's Exec line into an argument list with the
 * file filled in, refuses entries it cannot use with BadEntry, and starts the program from
 * openFile, reporting NotStarted when the program cannot be launched.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "shell/DesktopEntryLauncher.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/Wait.h"

namespace vesk {
namespace {

// The [Desktop Action New] group carries its own Exec, so these tests also show that only the
// [Desktop Entry] Exec is used.
QString entryWithExec(const QString &exec) {
  return QStringLiteral("# Framix\n[Desktop Entry]\nType=Application\nName=Framix Pro\nIcon=framix\nExec=%1\n"
                        "[Desktop Action New]\nExec=should-not-be-used %f\n")
      .arg(exec);
}

TEST(DesktopEntryLauncherTest, ExecLinesBecomeArgumentsWithTheFileFilledIn) {
  // Shell characters in the name must come through as one literal argument, and %u and %U give the
  // URL form with spaces written as %20.
  const QString file = QStringLiteral("/home/u/Pictures/My capture; $(rm -rf ~).png");
  const QString url = QStringLiteral("file:///home/u/Pictures/My%20capture;%20$(rm%20-rf%20~).png");
  // The backslash case is unescaped twice: the value escape turns the four backslashes into two,
  // then quoting turns those into one. %% yields "%", %i yields "--icon" and the Icon value, %c
  // the Name, %k the entry path, and %d yields nothing.
  const struct {
    const char *exec;
    QStringList expected;
  } cases[] = {
      {"framix %f", {"framix", file}},
      {"framix --open=%u", {"framix", "--open=" + url}},
      {"framix %U", {"framix", url}},
      {"framix", {"framix", file}},   // no file code: the file comes last
      {"\"/opt/Framix App/framix\" --new-window %F", {"/opt/Framix App/framix", "--new-window", file}},
      {"framix \"a \\\\\\\\ b\" %%done %f", {"framix", "a \\ b", "%done", file}},
      {"framix %i %c %k %d %f", {"framix", "--icon", "framix", "Framix Pro", "/apps/framix.desktop", file}},
      // A value escape is undone before the line is split.
      {"env\\sFOO=1 framix %f", {"env", "FOO=1", "framix", file}},
  };
  test::forEachRow(cases, [&](const auto &c) {
    const auto command =
        DesktopEntryLauncher::commandLine(entryWithExec(QString::fromUtf8(c.exec)), "/apps/framix.desktop", file);
    ASSERT_TRUE(command.has_value()) << c.exec;
    EXPECT_EQ(*command, c.expected) << c.exec;
  });
}

TEST(DesktopEntryLauncherTest, EntriesWithoutAUsableExecAreRefused) {
  // Refused: no Exec, Exec only in another group, an empty Exec, an unclosed quote, and a field
  // code with no program.
  const QString entries[] = {QStringLiteral("[Desktop Entry]\nName=Framix\n"),
                             QStringLiteral("[Other]\nExec=framix %f\n"), entryWithExec(""),
                             entryWithExec("\"framix %f"), entryWithExec("%f")};
  test::forEachRow(entries, [&](const QString &entry) {
    const auto command =
        DesktopEntryLauncher::commandLine(entry, "/apps/framix.desktop", "/tmp/a.png");
    ASSERT_FALSE(command.has_value()) << entry.toStdString();
    EXPECT_EQ(command.error().kind, OpenWithError::Kind::BadEntry) << entry.toStdString();
  });
}

TEST(DesktopEntryLauncherTest, OpenFileStartsTheProgramDirectly) {
  test::TempHome home;
  const QString entry = home.file("framix.desktop");
  const QString file = home.file("capture; touch pwned.png");
  QFile(file).open(QIODevice::WriteOnly);
  {
    QFile out(entry);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Had the file name gone through a shell, the "; touch pwned.png" in it would have created
    // pwned.png.
    out.write(entryWithExec("/bin/cp %f \"" + home.file("opened.png") + "\"").toUtf8());
  }
  ASSERT_TRUE(DesktopEntryLauncher::openFile(entry, file).has_value());
  // The program runs on its own, so the copy is polled for up to 4000 ms.
  EXPECT_TRUE(test::waitFor([&] { return QFile::exists(home.file("opened.png")); }, 4000));
  EXPECT_FALSE(QFile::exists(home.file("pwned.png")));   // never through a shell

  {
    QFile out(entry);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A program path that does not exist fails with NotStarted, while a missing entry file fails
    // with BadEntry.
    out.write(entryWithExec("/nonexistent/framix %f").toUtf8());
  }
  const auto notStarted = DesktopEntryLauncher::openFile(entry, file);
  ASSERT_FALSE(notStarted.has_value());
  EXPECT_EQ(notStarted.error().kind, OpenWithError::Kind::NotStarted);
  const auto missing = DesktopEntryLauncher::openFile(home.file("missing.desktop"), file);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, OpenWithError::Kind::BadEntry);
}

}  // namespace
}  // namespace vesk
