/*
 * Implements a small authenticating HTTP proxy on raw POSIX sockets, with serve handling each
 * accepted connection on a listener thread. serve reads a request head and checks its
 * Proxy-Authorization against the Basic value computed in the constructor. It then does one of
 * three things: answers 407 and loops for the next request on the same connection, opens a CONNECT
 * tunnel, or rewrites an absolute-form request to origin form and forwards it. The helpers poll in
 * 50 ms steps, so each loop notices mStopping shortly after the destructor sets it. The counters
 * are atomics because tests read them from other threads.
 */
#include "support/net/LoopbackHttpProxy.h"

#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QList>
#include <QUrl>

namespace vesk::test {

namespace {

// Bound on a request head: readHead gives up once the buffer grows past this without a blank line.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;

// Reads from `fd` into `buffer` until it holds a whole request head; false at the end of the
// stream, on an error or when the proxy stops.
bool readHead(int fd, QByteArray &buffer, const std::atomic<bool> &stopping) {
  char block[16 * 1024];
  while (!buffer.contains("\r\n\r\n")) {
    if (stopping || buffer.size() > kMaxHeadBytes) return false;
    pollfd poller{fd, POLLIN, 0};
    // Timeouts and poll errors both loop back to recheck stopping and the size limit.
    if (::poll(&poller, 1, 50) <= 0) continue;
    const ssize_t got = ::recv(fd, block, sizeof block, 0);
    if (got <= 0) return false;
    buffer.append(block, got);
  }
  return true;
}

bool sendAll(int fd, const QByteArray &bytes) {
  for (qsizetype sent = 0; sent < bytes.size();) {
    const ssize_t n =
        ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += n;
  }
  return true;
}

int connectTo(const QByteArray &host, quint16 port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
    return -1;
  int fd = -1;
  // Tries each resolved address in turn until one connects; the result is -1 when resolving fails
  // or none connects.
  for (addrinfo *candidate = found; candidate && fd < 0; candidate = candidate->ai_next) {
    fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, candidate->ai_addr, candidate->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  return fd;
}

// Copies bytes both ways until either side closes.
void relay(int a, int b, const std::atomic<bool> &stopping) {
  char block[64 * 1024];
  while (!stopping) {
    pollfd pollers[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    if (::poll(pollers, 2, 50) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (pollers[i].revents == 0) continue;
      const ssize_t got = ::recv(pollers[i].fd, block, sizeof block, 0);
      // Any end of stream, read error or failed send on either side ends the relay for both
      // directions.
      if (got <= 0 || !sendAll(i == 0 ? b : a, QByteArray::fromRawData(block, got))) return;
    }
  }
}

}  // namespace

LoopbackHttpProxy::LoopbackHttpProxy(const QString &user, const QString &password)
    : mExpectedAuthorization("Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64()) {
  // Ignored process-wide, so a peer closing mid-send cannot end the test process.
  signal(SIGPIPE, SIG_IGN);
  mListener = std::make_unique<LoopbackListener>([this](int fd) { serve(fd); });
}

LoopbackHttpProxy::~LoopbackHttpProxy() {
  mStopping = true;
  mListener->stop();
}

QString LoopbackHttpProxy::hostAndPort() const {
  return QStringLiteral("127.0.0.1:%1").arg(mListener->port());
}

void LoopbackHttpProxy::serve(int fd) {
  QByteArray buffer;
  for (;;) {
    if (!readHead(fd, buffer, mStopping)) return;
    // headEnd points just past the blank line; any bytes after it in buffer belong to the body or
    // to a pipelined next request.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n") + 4;
    const QList<QByteArray> lines = buffer.left(headEnd - 4).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3) return;
    QByteArray authorization;
    qint64 contentLength = 0;
    QByteArray forwardedHead;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines[i].trimmed();
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0) continue;
      const QByteArray name = line.left(colon).trimmed().toLower();
      const QByteArray value = line.mid(colon + 1).trimmed();
      // The proxy credentials are kept here and never forwarded upstream. Connection headers are
      // dropped too, because the forwarded request sets its own.
      if (name == "proxy-authorization") {
        authorization = value;
      } else if (name == "content-length") {
        contentLength = value.toLongLong();
        forwardedHead += line + "\r\n";
      } else if (name != "proxy-connection" && name != "connection") {
        forwardedHead += line + "\r\n";
      }
    }
    // The body arrives whole before anything is answered (no 100-continue here).
    while (buffer.size() < headEnd + contentLength) {
      pollfd poller{fd, POLLIN, 0};
      if (mStopping) return;
      if (::poll(&poller, 1, 50) <= 0) continue;
      char block[64 * 1024];
      const ssize_t got = ::recv(fd, block, sizeof block, 0);
      if (got <= 0) return;
      buffer.append(block, got);
    }
    const QByteArray body = buffer.mid(headEnd, contentLength);
    // Removing only this head and body keeps a following request's bytes for the next pass of the
    // loop.
    buffer.remove(0, headEnd + contentLength);

    // Missing or wrong credentials get a 407 with an empty body. The loop then reads the next
    // request on the same connection, where a client retries with credentials.
    if (authorization != mExpectedAuthorization) {
      ++mChallenges;
      if (!sendAll(fd,
                   "HTTP/1.1 407 Proxy Authentication Required\r\n"
                   "Proxy-Authenticate: Basic realm=\"vesk-test-proxy\"\r\n"
                   "Content-Length: 0\r\n\r\n")) {
        return;
      }
      continue;
    }
    const QByteArray method = requestLine[0];
    const QByteArray target = requestLine[1];
    if (method == "CONNECT") {
      // The port follows the last colon, e.g. "example.com:443" connects to host "example.com",
      // port 443.
      const qsizetype colon = target.lastIndexOf(':');
      const int upstream = connectTo(target.left(colon), quint16(target.mid(colon + 1).toUInt()));
      if (upstream < 0) {
        sendAll(fd, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        return;
      }
      ++mTunnels;
      // Bytes the client sent right after the CONNECT head, such as an early TLS hello, already
      // sit in buffer and must go upstream before the relay starts.
      if (sendAll(fd, "HTTP/1.1 200 Connection established\r\n\r\n") &&
          (buffer.isEmpty() || sendAll(upstream, buffer))) {
        relay(fd, upstream, mStopping);
      }
      ::close(upstream);
      return;
    }
    const QUrl url = QUrl::fromEncoded(target);
    // url.port(80) gives 80 when the absolute URL names no port.
    const int upstream = connectTo(url.host().toUtf8(), quint16(url.port(80)));
    if (upstream < 0) {
      sendAll(fd, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    ++mForwarded;
    const QByteArray path = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    const QByteArray request = method + ' ' + (path.isEmpty() ? QByteArray("/") : path) +
                               " HTTP/1.1\r\n" + forwardedHead + "Connection: close\r\n\r\n" + body;
    if (sendAll(upstream, request)) relay(fd, upstream, mStopping);
    ::close(upstream);
    return;
  }
}

}  // namespace vesk::test
