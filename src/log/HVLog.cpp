#include "log/HVLog.h"

#include "log/LogManager.h"
#include "log/LogRedaction.h"

#include <QByteArray>
#include <QString>
#include <cstdarg>
#include <cstdio>

// Nothing is logged until start-up sets the mask (LogSetup::configure), so library code running in
// tests or tools never writes into the user's logs folder.
std::atomic<std::uint32_t> gLogFlags{0};

void HVLogWithPrefix(std::uint32_t category, const char *format, ...) {
  const std::uint32_t enabled = category & gLogFlags.load(std::memory_order_relaxed);
  if (enabled == 0 || format == nullptr) {
    return;
  }
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  QByteArray text;
  if (length > 0) {
    text.resize(length);
    std::vsnprintf(text.data(), static_cast<size_t>(length) + 1, format, args);
  }
  va_end(args);
  vesk::LogManager::sharedManager().write(
      enabled, vesk::LogRedaction::redact(QString::fromUtf8(text)));
}
