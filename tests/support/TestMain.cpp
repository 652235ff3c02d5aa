#include <gtest/gtest.h>

#include <QApplication>

// Every test program runs with a QApplication (offscreen, or on the test's private Xvfb), so
// widgets, the clipboard and MainThread work in any test.
int main(int argc, char **argv) {
  // ctest runs the programs to list their tests too, without the test environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
