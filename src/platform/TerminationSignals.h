#pragma once

#include "platform/FileUtilities.h"

#include <QObject>

#include <expected>
#include <memory>

class QSocketNotifier;

namespace vesk {

// Brings SIGTERM, SIGINT and SIGHUP (a session's logout, Ctrl+C, a closed terminal) into the Qt
// event loop as terminationRequested(), so the program ends through its normal shut-down instead
// of dying where it stands. The signal handler only writes the signal's number into a pipe (the
// one thing a handler may safely do); a QSocketNotifier reads it on the thread that made this
// object, the GUI thread. Each handler is installed for one delivery: a second signal of the same
// kind while the shut-down runs ends the process at once, so a hung shut-down can still be stopped.
// While the program starts, nothing reads the pipe: the start may be busy or waiting on a slow
// disk, and every file it writes is written atomically, so setEndsAtOnce(true) has a signal end
// the process at once then, as the default action would, instead of waiting behind the start.
// One instance per process; the previous handlers are put back when it is destroyed.
class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  explicit TerminationSignals(QObject *parent = nullptr);
  ~TerminationSignals() override;

  // Installs the handlers. Fails when another instance has them or the pipe cannot be made.
  std::expected<void, QString> install();
  // True: a signal ends the process by that signal at once. False (the default): it is queued for
  // terminationRequested().
  void setEndsAtOnce(bool endsAtOnce);

 Q_SIGNALS:
  void terminationRequested(int signalNumber);

 private:
  void readPipe();

  FileDescriptor mReadEnd;
  FileDescriptor mWriteEnd;
  bool mInstalled = false;
  std::unique_ptr<QSocketNotifier> mNotifier;
};

}  // namespace vesk
