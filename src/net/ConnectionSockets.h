#pragma once

#include <vector>

namespace vesk {

// The open sockets of one thread's HTTP connections, so that every exchange finds the socket it
// runs on: libcurl names a socket only as it opens it, and an exchange on a connection kept open
// from the one before is told no more than the connection's addresses. The kernel's account of
// that socket is what says how much of a body the service has received. On the thread of the
// connections (the HTTP client's thread handles).
class ConnectionSockets {
 public:
  // libcurl opened `socket` for a connection.
  void opened(int socket);
  // Closes `socket` for libcurl and forgets it; close()'s result.
  int close(int socket);
  // Whether `socket` is one of them still open (a number libcurl closed may name another's since).
  bool holds(int socket) const;
  // The open socket connected from `localIp`:`localPort` to `peerIp`:`peerPort` (libcurl's
  // numeric texts, IPv4 or IPv6); -1 for none.
  int find(const char *peerIp, int peerPort, const char *localIp, int localPort) const;

 private:
  std::vector<int> mSockets;
};

}  // namespace vesk
