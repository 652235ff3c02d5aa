#include <gtest/gtest.h>

#include <QApplication>

// Every test program runs with a QApplication (offscreen, or on the test's private Xvfb), so
// widgets, the clipboard and MainThread work in any test.
int main(int argc, char **argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
