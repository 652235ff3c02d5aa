#pragma once

#include <QtGlobal>

namespace vesk::test {

// What the kernel holds of this host's open connections to the loopback `port`, as it lists them
// (/proc/net/tcp and tcp6): a request that left its client but that its server has not read yet.
// Any thread.
struct SocketQueues {
  // Written by the clients, not acknowledged by the server yet.
  qint64 unacknowledged = 0;
  // Arrived at the server's sockets, not read by the server yet.
  qint64 unread = 0;
};
SocketQueues socketQueuesOf(quint16 port);

}  // namespace vesk::test
