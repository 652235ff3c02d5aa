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

// Every test program runs with a QApplication (offscreen, or on the test's private Xvfb), so
// widgets, the clipboard and MainThread work in any test.
int main(int argc, char **argv) {
  vesk::test::sendChildSanitizerReportsToFolder();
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
