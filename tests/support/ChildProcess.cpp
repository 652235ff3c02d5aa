/*
 * Lets a test re-run itself in a child process of this same test executable, filtered down to that
 * one test and marked by an environment variable so the child runs the body instead. The parent
 * waits for the child, copies the child's merged output to stderr, and returns the exit code. A
 * timeout or a crash gives -1. Under root, runCurrentTestWithoutRoot starts that child through
 * setpriv, which drops the two capabilities that let root pass over file permissions.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include "Wait.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>
#include <unistd.h>

namespace vesk::test {

namespace {
const char *const kChildVariable = "VESK_TEST_CHILD";
constexpr int kChildTimeoutMs = 120000;
}  // namespace

QString supportScript(const char *name) {
  return QStringLiteral(VESK_TEST_SUPPORT_DIR "/%1").arg(QString::fromUtf8(name));
}

bool isChildRun() { return qEnvironmentVariableIsSet(kChildVariable); }

int runCurrentTestInChild(const QStringList &wrapper, const QProcessEnvironment &environment) {
  const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
  // For a parameterized test, gtest's suite and test names include the instance prefix and the
  // parameter suffix, so the filter selects that single instance.
  const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                             .arg(QString::fromUtf8(test->test_suite_name()),
                                  QString::fromUtf8(test->name()));
  QStringList command = wrapper;
  command << QCoreApplication::applicationFilePath() << filter;

  QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
  // The caller's variables override the system's; the marker is set last, so a caller cannot leave
  // it out.
  childEnvironment.insert(environment);
  childEnvironment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
  QProcess child;
  child.setProcessEnvironment(childEnvironment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // With an empty wrapper, the first element is the test executable itself; otherwise the
  // wrapper's first word runs, with its remaining words, the executable and the filter as its
  // arguments.
  child.start(command.takeFirst(), command);
  if (!child.waitForFinished(scaledMs(kChildTimeoutMs))) {
    child.kill();
    child.waitForFinished();
    std::fprintf(stderr, "child test did not finish: %s\n", qPrintable(child.errorString()));
    return -1;
  }
  std::fprintf(stderr, "%s", child.readAll().constData());
  // A child that crashed yields -1 rather than whatever exit code Qt reports for it.
  return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

std::optional<int> runCurrentTestWithoutRoot() {
  // Returns nothing when not root or when already in the child, so the caller goes on to run the
  // test body itself.
  if (::geteuid() != 0 || isChildRun()) return std::nullopt;
  return runCurrentTestInChild({"setpriv", "--bounding-set=-dac_override,-dac_read_search"}, {});
}

}  // namespace vesk::test
