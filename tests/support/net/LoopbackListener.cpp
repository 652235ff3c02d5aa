/*
 * Runs a TCP server on a kernel-chosen loopback port. The constructor binds, then starts an accept
 * thread that polls the listening socket and hands each accepted descriptor to its own connection
 * thread, which runs the serve callback. stop() tears these down in order. The open-descriptor set
 * and the connection-thread list are shared by all these threads under one mutex.
 */
#include "support/net/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vesk::test {

LoopbackListener::LoopbackListener(Serve serve, int receiveBufferBytes) : mServe(std::move(serve)) {
  mListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (mListenFd < 0) return;
  const int yes = 1;
  setsockopt(mListenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // Set on the listening socket before listen(), so accepted sockets start out with this size.
  if (receiveBufferBytes > 0) {
    setsockopt(mListenFd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  // Port 0 lets the kernel pick a free port, and getsockname reads the chosen one back. On any
  // failure the descriptor is closed and set to -1, which isListening() reports.
  if (::bind(mListenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
      ::listen(mListenFd, 64) != 0 ||
      ::getsockname(mListenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
    ::close(mListenFd);
    mListenFd = -1;
    return;
  }
  mPort = ntohs(address.sin_port);
  mAcceptThread = std::jthread([this](std::stop_token stop) { acceptLoop(stop); });
}

LoopbackListener::~LoopbackListener() { stop(); }

void LoopbackListener::stop() {
  if (mAcceptThread.joinable()) {
    mAcceptThread.request_stop();
    mAcceptThread.join();
  }
  // The accept thread is joined first, so no thread is added after the swap. Joining runs outside
  // the lock because each connection thread takes mMutex before it ends, so holding the lock here
  // would deadlock.
  std::list<std::jthread> threads;
  {
    std::lock_guard lock(mMutex);
    for (int fd : mOpenFds) ::shutdown(fd, SHUT_RDWR);
    threads.swap(mConnectionThreads);
  }
  threads.clear();  // joins
  if (mListenFd >= 0) ::close(mListenFd);
  mListenFd = -1;
}

void LoopbackListener::acceptLoop(std::stop_token stop) {
  while (!stop.stop_requested()) {
    pollfd poller{mListenFd, POLLIN, 0};
    // The 50 ms timeout bounds how long a stop request goes unseen.
    if (::poll(&poller, 1, 50) <= 0) continue;
    const int fd = ::accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    ++mConnectionsAccepted;
    std::lock_guard lock(mMutex);
    mOpenFds.insert(fd);
    mConnectionThreads.emplace_back([this, fd] {
      mServe(fd);
      std::lock_guard inner(mMutex);
      mOpenFds.erase(fd);
      ::close(fd);
    });
  }
}

}  // namespace vesk::test
