#include "net/ConnectionSockets.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace vesk {

namespace {

// Whether `address` is `ip`:`port`; the text is read into an address rather than compared as
// text, since an IPv6 address has several spellings.
bool isAddress(const sockaddr_storage &address, const char *ip, int port) {
  if (ip == nullptr) return false;
  if (address.ss_family == AF_INET) {
    const auto &v4 = reinterpret_cast<const sockaddr_in &>(address);
    in_addr wanted{};
    return inet_pton(AF_INET, ip, &wanted) == 1 && ntohs(v4.sin_port) == port &&
           v4.sin_addr.s_addr == wanted.s_addr;
  }
  if (address.ss_family == AF_INET6) {
    const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(address);
    in6_addr wanted{};
    return inet_pton(AF_INET6, ip, &wanted) == 1 && ntohs(v6.sin6_port) == port &&
           std::memcmp(&v6.sin6_addr, &wanted, sizeof wanted) == 0;
  }
  return false;
}

}  // namespace

void ConnectionSockets::opened(int socket) {
  if (!holds(socket)) mSockets.push_back(socket);
}

int ConnectionSockets::close(int socket) {
  std::erase(mSockets, socket);
  return ::close(socket);
}

bool ConnectionSockets::holds(int socket) const {
  return std::ranges::find(mSockets, socket) != mSockets.end();
}

int ConnectionSockets::find(const char *peerIp, int peerPort, const char *localIp,
                            int localPort) const {
  for (const int socket : mSockets) {
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t localLength = sizeof local;
    socklen_t peerLength = sizeof peer;
    if (getsockname(socket, reinterpret_cast<sockaddr *>(&local), &localLength) == 0 &&
        getpeername(socket, reinterpret_cast<sockaddr *>(&peer), &peerLength) == 0 &&
        isAddress(local, localIp, localPort) && isAddress(peer, peerIp, peerPort)) {
      return socket;
    }
  }
  return -1;
}

std::optional<std::int64_t> bytesAwaitingPeer(int socket) {
  int waiting = 0;
  if (socket < 0 || ioctl(socket, SIOCOUTQ, &waiting) != 0) return std::nullopt;
  return waiting;
}

}  // namespace vesk
