#pragma once

#include <QProcessEnvironment>
#include <QStringList>
#include <optional>

namespace vesk::test {

// For a test that needs a process of its own (a private keyring, a broken D-Bus address, a library
// that keeps state for the life of a process): the test runs itself again in a child process and
// checks the child's result.
//
//   if (!test::isChildRun()) { EXPECT_EQ(test::runCurrentTestInChild({}, env), 0); return; }
//   ... the body, run in the child ...

// The path of a helper script in tests/support/ ("with-keyring", "with-xvfb").
QString supportScript(const char *name);

// True in the child that runCurrentTestInChild() started.
bool isChildRun();

// Runs the current test again in a child of this program, with `environment` added and, when
// `wrapper` is not empty, under that command ("dbus-run-session", "--", ...). The child's output
// goes to this test's output. Returns its exit code: 0 when the test passed there, -1 when it
// could not run.
int runCurrentTestInChild(const QStringList &wrapper, const QProcessEnvironment &environment);

// For a test of files a user cannot read, which root reads all the same: under root, runs the
// current test again in a child that keeps root's user but not its power to pass over file
// permissions (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), so it reaches a build in a private folder
// too, and returns its exit code; none when this process is to run the test itself (not root, or
// that child).
//
//   if (const auto child = test::runCurrentTestWithoutRoot()) { EXPECT_EQ(*child, 0); return; }
std::optional<int> runCurrentTestWithoutRoot();

}  // namespace vesk::test
