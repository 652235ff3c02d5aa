#pragma once

#include <cstdint>
#include <optional>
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

// What `socket` holds that its peer has not acknowledged yet (SIOCOUTQ): unsent bytes and bytes
// on their way. What a client handed to the socket less this is what the peer has received, which
// on a slow link is megabytes less. Nothing when the kernel does not say. Any thread.
std::optional<std::int64_t> bytesAwaitingPeer(int socket);

}  // namespace vesk
