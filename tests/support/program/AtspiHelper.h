#pragma once

// One tests/support/atspi-control --serve process kept for a test, so a test that presses and reads
// hundreds of controls starts Python and loads the AT-SPI bindings once, not once a command. Runs
// on the test's thread; a command blocks it as a one-shot run of the script would. Kept apart from
// VeskDriver.cpp, whose Xlib macros clash with Qt's JSON headers.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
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

// What a screen reader hears of a program: tests/support/atspi-control --watch, listening for the
// events named from its start to its end. Runs on the test's thread.
class AtspiEventWatch {
 public:
  struct Event {
    QString type;  // "object:state-changed:selected", "focus:", ...
    QString name;  // the source's accessible name
    QString role;
    int detail1 = 0;  // for a state change: 1 set, 0 cleared
  };

  // Listening once it returns true (false when the helper did not start or listen).
  bool start(const QProcessEnvironment &environment, qint64 pid, const QStringList &events);
  ~AtspiEventWatch();
  // Every event heard so far.
  QList<Event> heard();

 private:
  QProcess mProcess;
  QList<Event> mHeard;
};

}  // namespace vesk::test
