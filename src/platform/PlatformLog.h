#pragma once

#include <QString>
#include <functional>

// Problems found in the platform layer (an unreadable preferences file, a file that could not be
// removed) on their way to the program's log files. The platform layer sits below the log manager,
// so logging set-up installs a sink here; until it does, each report goes to stderr and is kept
// for the sink, so problems met early in start-up (reading the preferences that say what to log)
// still reach the log files. Thread-safe.
namespace vesk::PlatformLog {

enum class Topic {
  Error,         // the error log
  Preferences,   // the preferences log
};

using Sink = std::function<void(Topic topic, const QString &message)>;

// The first kKeptReports reports made before a sink exists are kept for it; later ones only go to
// stderr, so a loop of failures cannot grow memory.
inline constexpr int kKeptReports = 64;

void report(Topic topic, const QString &message);

// Installs `sink` (an empty one removes it) and passes it the reports kept so far, in order. The
// sink runs on the reporting thread, without any lock of this module held.
void setSink(Sink sink);

}  // namespace vesk::PlatformLog
