/*
 * Starts the armed program as a detached process at most once, either when called or from the
 * destructor, and logs when it cannot be started.
 */
#include "shell/update/UpdateRelaunch.h"

#include <QProcess>

#include "log/HVLog.h"

namespace vesk {

UpdateRelaunch::~UpdateRelaunch() { launch(); }

bool UpdateRelaunch::launch() {
  if (mProgram.isEmpty()) {
    return false;
  }
  // Disarming before the start makes the destructor's later call a no-op.
  const QString program = std::exchange(mProgram, QString());
  HVLogWithPrefix(LogCategory::Normal, "updater will relaunch application");
  if (!QProcess::startDetached(program, {})) {
    HVLogWithPrefix(LogCategory::Error, "Updater: could not start %s", qPrintable(program));
    return false;
  }
  return true;
}

}  // namespace vesk
