#pragma once

// One tests/support/atspi-control --serve process kept for a test, so a test that presses and reads
// hundreds of controls starts Python and loads the AT-SPI bindings once, not once a command. Runs
// on the test's thread; a command blocks it as a one-shot run of the script would. Kept apart from
// VeskDriver.cpp, whose Xlib macros clash with Qt's JSON headers.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace vesk::test {

class AtspiHelper {
 public:
  AtspiHelper() = default;
  AtspiHelper(const AtspiHelper &) = delete;
  AtspiHelper &operator=(const AtspiHelper &) = delete;
  ~AtspiHelper() { stop(); }

  // Runs one command of the script (APP first) and returns its exit status, with what it printed in
  // `output`: -1 when the helper crashed or did not answer within `timeoutMs` (it is then ended and
  // the next command starts a new one). The helper starts with `environment` on the first command.
  int run(const QProcessEnvironment &environment, const QStringList &arguments, QByteArray *output,
          int timeoutMs);
  // Ends the helper (it exits when its input closes).
  void stop();

 private:
  QProcess mProcess;
};

}  // namespace vesk::test
