/*
 * Sums, for one loopback port, the send and receive queues of established connections as the
 * kernel lists them in its IPv4 and IPv6 TCP tables.
 */
#include "support/net/SocketQueues.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace vesk::test {

namespace {

// The port of "hex-address:hex-port"; 0 when it is not one.
quint16 portOf(const QByteArray &address) {
  // For a field ending ":1F90" the hex port gives 8080. A field without exactly one colon, or a
  // non-hex port, gives 0.
  const QList<QByteArray> parts = address.split(':');
  bool ok = false;
  const uint port = parts.size() == 2 ? parts[1].toUInt(&ok, 16) : 0;
  return ok ? quint16(port) : 0;
}

}  // namespace

SocketQueues socketQueuesOf(quint16 port) {
  constexpr const char *kEstablished = "01";
  SocketQueues queues;
  for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    QFile file(QString::fromLatin1(table));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // "sl local_address rem_address st tx_queue:rx_queue ..."
    for (qsizetype i = 1; i < lines.size(); ++i) {
      // Lines are read from index 1, skipping the header; simplified() collapses the column
      // padding so split(' ') yields one field per column.
      const QList<QByteArray> fields = lines[i].simplified().split(' ');
      if (fields.size() < 5 || fields[3] != kEstablished) continue;
      const QList<QByteArray> sizes = fields[4].split(':');
      if (sizes.size() != 2) continue;
      // A remote port equal to `port` marks a client's socket, whose tx_queue is sent but
      // unacknowledged. A local port equal to it marks the server's side, whose rx_queue is
      // unread.
      if (portOf(fields[2]) == port) queues.unacknowledged += sizes[0].toLongLong(nullptr, 16);
      if (portOf(fields[1]) == port) queues.unread += sizes[1].toLongLong(nullptr, 16);
    }
  }
  return queues;
}

}  // namespace vesk::test
