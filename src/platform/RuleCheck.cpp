/*
 * Reports broken rules to the error log, or ends the program first when strict() holds.
 */
#include "platform/RuleCheck.h"

#include "platform/PlatformLog.h"

#include <QtGlobal>

namespace vesk::RuleCheck {

bool strict() {
#ifdef NDEBUG
  return !qEnvironmentVariableIsEmpty("VESK_STRICT_RULES");
#else
  return true;
#endif
}

void broken(const QString &rule) {
  // qFatal does not return, so strict mode skips the log line.
  if (strict()) qFatal("A rule was broken: %s", qPrintable(rule));
  PlatformLog::report(PlatformLog::Topic::Error, QStringLiteral("A rule was broken: ") + rule);
}

}  // namespace vesk::RuleCheck
