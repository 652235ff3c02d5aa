#include <gtest/gtest.h>

#include <QApplication>

#include "ChildSanitizerReports.h"

namespace {

// Fails a test during which a program it started wrote a sanitizer report. It runs before the
// result printer, so the test is reported as failed with the report.
class ChildSanitizerReportCheck : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo &) override {
    for (const QString &report : vesk::test::takeChildSanitizerReports()) {
      ADD_FAILURE() << "a program this test started reported:\n" << report.toStdString();
    }
  }
};

}  // namespace

#if defined(__SANITIZE_THREAD__)
#include <dlfcn.h>
#include <sys/types.h>

#include <cstdarg>

// QProcess starts its children with clone(CLONE_VM | CLONE_VFORK): the child runs in this
// program's memory until it executes the new program. ThreadSanitizer's clone() hook then runs its
// after-fork clean-up for the child on the state it shares with this program, which now and then
// leaves the thread that started the child with its locking unseen, and every later use of data
// that thread guarded is reported as a race. Defined in the test program, this clone() comes
// before ThreadSanitizer's and calls the C library's own, as it did before ThreadSanitizer hooked
// clone(); the child only executes another program, so there is nothing in it to check.
extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...) {
  using Clone = int (*)(int (*)(void *), void *, int, void *, ...);
  static const Clone libcClone = [] {
    void *libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    return libc != nullptr ? reinterpret_cast<Clone>(dlsym(libc, "clone")) : nullptr;
  }();
  va_list rest;
  va_start(rest, arg);
  pid_t *parentTid = va_arg(rest, pid_t *);
  void *tls = va_arg(rest, void *);
  pid_t *childTid = va_arg(rest, pid_t *);
  va_end(rest);
  return libcClone(fn, stack, flags, arg, parentTid, tls, childTid);
}
#endif

// Every test program runs with a QApplication (offscreen, or on the test's private Xvfb), so
// widgets, the clipboard and MainThread work in any test.
int main(int argc, char **argv) {
  vesk::test::sendChildSanitizerReportsToFolder();
  // A rule the code relies on but nothing else checks (platform/RuleCheck.h) ends the test, and any
  // program it starts, with the rule's words.
  qputenv("VESK_STRICT_RULES", "1");
  // ctest runs the programs to list their tests too, without the test environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::TestEventListeners &listeners = ::testing::UnitTest::GetInstance()->listeners();
  ::testing::TestEventListener *printer = listeners.Release(listeners.default_result_printer());
  listeners.Append(new ChildSanitizerReportCheck);
  if (printer) listeners.Append(printer);
  return RUN_ALL_TESTS();
}
