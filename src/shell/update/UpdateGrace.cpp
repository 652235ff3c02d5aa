/*
 * Works out whole hours left in a grace period and turns them into a user-facing sentence.
 */
#include "shell/update/UpdateGrace.h"

#include "core/Localization.h"

namespace vesk::UpdateGrace {

qint64 hoursRemaining(const QDateTime &start, const QDateTime &now, int graceHours) {
  // Truncated: 90 minutes elapsed counts as 1, so 48 hours of grace leaves 47.
  const qint64 elapsed = start.secsTo(now) / 3600;
  return graceHours - elapsed;
}

Message messageForHoursRemaining(qint64 hours) {
  if (hours < 1) {
    return {localizedString("Vesk must be updated before you can share.", "Vesk"), true};
  }
  QString tail;
  if (hours == 1) {
    tail = localizedString("within the next hour.", "Vesk");
  } else if (hours <= 23) {
    tail = localizedString("within the next %1 hours.", "Vesk").arg(hours);
  } else if (hours <= 47) {
    tail = localizedString("by tomorrow.", "Vesk");
  } else {
    // For example, 100 hours gives 4 days and 71 hours gives 2.
    tail = localizedString("within the next %1 days.", "Vesk").arg(hours / 24);
  }
  return {localizedString("Vesk must be updated %1", "Vesk").arg(tail), false};
}

}  // namespace vesk::UpdateGrace
