#pragma once

// When the first file with a given ending is placed in a folder (written there, or renamed into
// it, as an atomic write does), told by inotify to a thread that sleeps until then: no listing of
// the folder over and over while the program under test works.
#include <QByteArray>
#include <QString>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "ShowingProbe.h"

namespace vesk::bench {

class FileArrival {
 public:
  // `folder` must exist.
  FileArrival(const QString &folder, QByteArray ending)
      : mEnding(std::move(ending)), mInotify(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    if (mInotify >= 0 &&
        inotify_add_watch(mInotify, folder.toLocal8Bit().constData(), IN_CLOSE_WRITE | IN_MOVED_TO) >= 0)
      mThread = std::jthread([this](std::stop_token stop) { run(stop); });
  }
  ~FileArrival() {
    if (mThread.joinable()) {
      mThread.request_stop();
      mThread.join();
    }
    if (mInotify >= 0) close(mInotify);
  }

  bool watching() const { return mThread.joinable(); }

  // When the first such file arrived; nothing when none did within `limit`.
  std::optional<Clock::time_point> waitForFirst(std::chrono::milliseconds limit) {
    std::unique_lock lock(mMutex);
    mArrived.wait_for(lock, limit, [&] { return mFirst.has_value(); });
    return mFirst;
  }

 private:
  void run(std::stop_token stop) {
    pollfd watch{mInotify, POLLIN, 0};
    alignas(inotify_event) char buffer[4096];
    while (!stop.stop_requested()) {
      // The time-out only lets the watch end.
      if (poll(&watch, 1, 50) <= 0) continue;
      const Clock::time_point now = Clock::now();
      const ssize_t length = read(mInotify, buffer, sizeof buffer);
      for (ssize_t at = 0; at < length;) {
        const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
        at += ssize_t(sizeof(inotify_event) + event->len);
        if (event->len == 0 || !QByteArray(event->name).endsWith(mEnding)) continue;
        std::lock_guard lock(mMutex);
        if (!mFirst) mFirst = now;
      }
      mArrived.notify_all();
    }
  }

  const QByteArray mEnding;
  const int mInotify;
  std::mutex mMutex;
  std::condition_variable mArrived;
  std::optional<Clock::time_point> mFirst;   // guarded by mMutex
  std::jthread mThread;
};

}  // namespace vesk::bench
