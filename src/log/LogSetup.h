#pragma once

#include <cstdint>

namespace vesk {
class LogManager;

// The program's log categories and the mask it starts with.
namespace LogSetup {

// The user's log switches ("LogEnabled-Bin", "LogEnabled-UI", "LogEnabled-Verbose").
struct LogSwitches {
  bool bin = false;
  bool ui = false;
  bool verbose = false;
};

// Errors, normal, beta, preferences and history; history-store, user-interface and verbose by the
// switches; then sharing, user interface and REST always, so "LogEnabled-UI" off still logs UI.
std::uint32_t startupMask(LogSwitches switches);

// Registers the ten log types (type id, tag letter, own file) in their fixed order.
void registerLogTypes(LogManager &manager);

// Start-up: default log "Vesk", the ten types on the shared manager, gLogFlags, and the sink that
// takes the platform layer's reports (PlatformLog) into the error and preferences logs.
void configure(LogSwitches switches);

}  // namespace LogSetup
}  // namespace vesk
