/*
 * Tests PreferencesProblemAlert, which watches a UserDefaults and reports problems with its file
 * through the Show callback it is given. Here recorder() stores each call in shown, so a test can
 * count the alerts and inspect their texts. The three cases are a file that could not be parsed, a
 * save that failed, and a path that cannot be read.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <thread>

#include "platform/UserDefaults.h"
#include "shell/PreferencesProblemAlert.h"
#include "support/TempHome.h"

namespace vesk {
namespace {

struct Shown {
  QString title;
  QString text;
};

class PreferencesProblemAlertTest : public ::testing::Test {
 protected:
  test::TempHome home;
  QList<Shown> shown;
  PreferencesProblemAlert::Show recorder() {
    return [this](const QString &title, const QString &text) { shown.append({title, text}); };
  }
};

// The unparseable file is set aside as path + ".corrupt" when UserDefaults loads it. The alert
// built afterwards still reports it, exactly once.
TEST_F(PreferencesProblemAlertTest, AFileKeptAsideAtStartIsToldOnce) {
  const QString path = home.file("prefs.plist");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a property list");
  file.close();
  UserDefaults defaults(path);
  // The problem already happened while defaults was being built, yet constructing the alert
  // reports it.
  PreferencesProblemAlert alert(defaults, recorder());
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown.first().title, "Vesk Settings");
  EXPECT_TRUE(shown.first().text.contains(path + ".corrupt")) << qPrintable(shown.first().text);
}

// The save fails because the folder does not exist. The failure on the worker thread is queued to
// the GUI thread, which shows it only when events are processed. A second failure adds no alert.
TEST_F(PreferencesProblemAlertTest, AFailedSaveOnAnyThreadIsToldOnceOnTheGuiThread) {
  UserDefaults defaults(home.file("missing-folder/prefs.plist"));
  PreferencesProblemAlert alert(defaults, recorder());
  EXPECT_TRUE(shown.isEmpty());
  std::jthread([&] {
    defaults.setInteger(1, "LaunchCount");
    defaults.synchronize();
  }).join();
  // The join has returned, yet nothing was shown from the worker thread.
  EXPECT_TRUE(shown.isEmpty());   // not from the saving thread
  QCoreApplication::processEvents();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.first().text.contains("could not be saved")) << qPrintable(shown.first().text);

  defaults.setInteger(2, "LaunchCount");
  // The save still fails, but the run has already shown its one alert.
  EXPECT_FALSE(defaults.synchronize());
  QCoreApplication::processEvents();
  EXPECT_EQ(shown.size(), 1);   // once per run
}

// A folder at the file path cannot be read as a file. The message names the path and says the file
// is left alone.
TEST_F(PreferencesProblemAlertTest, AFileThatCannotBeReadIsNamedAndLeftAlone) {
  const QString path = home.file("prefs.plist");
  ASSERT_TRUE(QDir().mkdir(path));
  UserDefaults defaults(path);
  PreferencesProblemAlert alert(defaults, recorder());
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.first().text.contains(path)) << qPrintable(shown.first().text);
  EXPECT_TRUE(shown.first().text.contains("leaves your settings file as it is"));
}

}  // namespace
}  // namespace vesk
