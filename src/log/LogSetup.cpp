#include "log/LogSetup.h"

#include "log/HVLog.h"
#include "log/LogManager.h"
#include "platform/PlatformLog.h"

#include <QString>

namespace vesk::LogSetup {

std::uint32_t startupMask(LogSwitches switches) {
  std::uint32_t mask = LogCategory::Error | LogCategory::Normal | LogCategory::Beta |
                       LogCategory::Pref | LogCategory::History;
  const auto apply = [&mask](std::uint32_t bit, bool on) {
    mask = on ? (mask | bit) : (mask & ~bit);
  };
  apply(LogCategory::Bin, switches.bin);
  apply(LogCategory::UI, switches.ui);
  apply(LogCategory::Verbose, switches.verbose);
  return mask | LogCategory::Sharing | LogCategory::UI | LogCategory::RESTCall;
}

void registerLogTypes(LogManager &manager) {
  manager.setupLogType(LogCategory::Error, QStringLiteral("errorLog"), 'E');
  manager.setupLogType(LogCategory::Normal, QStringLiteral("normalLog"), 'N');
  manager.setupLogType(LogCategory::Verbose, QStringLiteral("verboseLog"), 'V');
  manager.setupLogType(LogCategory::Beta, QStringLiteral("betaLog"), 'B');
  manager.setupLogType(LogCategory::UI, QStringLiteral("OrvaneUILog"), 'U');
  manager.setupLogType(LogCategory::Bin, QStringLiteral("OrvaneBinLog"), 'C',
                       QStringLiteral("OrvaneBin"));
  manager.setupLogType(LogCategory::RESTCall, QStringLiteral("RESTCallLog"), 'R',
                       QStringLiteral("VeskRESTCall"));
  manager.setupLogType(LogCategory::Pref, QStringLiteral("VeskPrefLog"), 'P',
                       QStringLiteral("VeskPrefLog"));
  manager.setupLogType(LogCategory::History, QStringLiteral("VeskHistoryLog"), 'H',
                       QStringLiteral("VeskHistoryLog"));
  manager.setupLogType(LogCategory::Sharing, QStringLiteral("VeskSharingLog"), 'S',
                       QStringLiteral("VeskSharingLog"));
}

void configure(LogSwitches switches) {
  LogManager &manager = LogManager::sharedManager();
  manager.setDefaultLogName(QStringLiteral("Vesk"));
  registerLogTypes(manager);
  gLogFlags.store(startupMask(switches));
  // Problems the platform layer met (some before this point, while the preferences that say what
  // to log were read) go to the error and preferences logs from now on.
  PlatformLog::setSink([](PlatformLog::Topic topic, const QString &message) {
    const std::uint32_t category =
        topic == PlatformLog::Topic::Preferences ? LogCategory::Pref : LogCategory::Error;
    HVLogWithPrefix(category, "%s", message.toUtf8().constData());
  });
}

}  // namespace vesk::LogSetup
