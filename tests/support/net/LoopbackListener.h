#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <thread>

namespace vesk::test {

// A listening socket on a free loopback port whose every connection is served on a thread of its
// own by `serve` (the descriptor is closed after it returns). stop(), and the destructor, shut the
// open connections down (so their reads return) and join every thread.
class LoopbackListener {
 public:
  using Serve = std::function<void(int fd)>;

  // `receiveBufferBytes` sizes the accepted sockets' receive buffers (0: the system's).
  explicit LoopbackListener(Serve serve, int receiveBufferBytes = 0);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener &) = delete;
  LoopbackListener &operator=(const LoopbackListener &) = delete;

  bool isListening() const { return mListenFd >= 0; }
  quint16 port() const { return mPort; }
  int connectionsAccepted() const { return mConnectionsAccepted; }
  void stop();

 private:
  void acceptLoop(std::stop_token stop);

  Serve mServe;
  int mListenFd = -1;
  quint16 mPort = 0;
  std::atomic<int> mConnectionsAccepted = 0;
  std::mutex mMutex;
  std::set<int> mOpenFds;                      // guarded
  std::list<std::jthread> mConnectionThreads;  // guarded
  std::jthread mAcceptThread;
};

}  // namespace vesk::test
