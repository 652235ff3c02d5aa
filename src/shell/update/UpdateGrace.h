#pragma once

#include <QDateTime>
#include <QString>

namespace vesk {

// The grace period of an announced update: how long the user may put it off before sharing is
// refused, and the sentence that says so. Pure; any thread.
namespace UpdateGrace {

constexpr int kDefaultGracePeriodHours = 14 * 24;

struct Message {
  QString text;
  bool needsUpdate = false;  // the period has run out
};

// Whole hours left of `graceHours` since `start`; elapsed hours are truncated towards zero.
qint64 hoursRemaining(const QDateTime &start, const QDateTime &now, int graceHours);
Message messageForHoursRemaining(qint64 hours);

}  // namespace UpdateGrace
}  // namespace vesk
