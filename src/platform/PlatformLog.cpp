/*
 * Routes platform-layer reports to an installed sink or else to stderr, keeping the first
 * kKeptReports unsunk ones in one process-wide state behind a mutex so setSink can replay them.
 */
#include "platform/PlatformLog.h"

#include <QList>
#include <QPair>

#include <cstdio>
#include <memory>
#include <mutex>

namespace vesk::PlatformLog {

namespace {

struct State {
  std::mutex mutex;
  std::shared_ptr<const Sink> sink;
  QList<QPair<Topic, QString>> kept;
};

State &state() {
  static State instance;
  return instance;
}

}  // namespace

void report(Topic topic, const QString &message) {
  State &s = state();
  std::shared_ptr<const Sink> sink;
  {
    std::lock_guard lock(s.mutex);
    // The shared_ptr copy keeps this sink alive while it runs outside the lock, even if setSink
    // replaces it meanwhile.
    sink = s.sink;
    if (!sink && s.kept.size() < kKeptReports) {
      s.kept.append({topic, message});
    }
  }
  if (sink) {
    (*sink)(topic, message);
    return;
  }
  std::fprintf(stderr, "vesk: %s\n", message.toLocal8Bit().constData());
}

void setSink(Sink sink) {
  State &s = state();
  QList<QPair<Topic, QString>> kept;
  std::shared_ptr<const Sink> installed;
  {
    std::lock_guard lock(s.mutex);
    s.sink = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
    installed = s.sink;
    // Removing the sink leaves the kept reports in place for the next one.
    if (installed) {
      kept.swap(s.kept);
    }
  }
  if (installed) {
    for (const auto &[topic, message] : kept) {
      (*installed)(topic, message);
    }
  }
}

}  // namespace vesk::PlatformLog
