/*
 * Loads a PulseAudio null sink through pactl and keeps the module index that pactl prints. An
 * empty index marks failure, so the destructor unloads only a module that was loaded.
 */
#include "support/PulseNullSink.h"

#include <QProcess>

namespace vesk::test {

PulseNullSink::PulseNullSink(const QString &name, const QString &description) {
  QProcess load;
  load.start("pactl", {"load-module", "module-null-sink", "sink_name=" + name,
                       "sink_properties=device.description=" + description});
  if (load.waitForFinished(10000) && load.exitCode() == 0)
    mModule = QString::fromLatin1(load.readAllStandardOutput()).trimmed();
}

PulseNullSink::~PulseNullSink() {
  if (loaded()) QProcess::execute("pactl", {"unload-module", mModule});
}

}  // namespace vesk::test
