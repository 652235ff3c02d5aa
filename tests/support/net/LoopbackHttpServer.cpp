/*
 * Implements the loopback HTTP/1.1 server. The listener hands each accepted socket to serve on its
 * own thread, which wraps it in a Connection, plain or TLS through OpenSSL. serve then loops: read
 * a head, send an optional 100 Continue, read the body under the current BodyPace, call the
 * handler and write its response. The loop ends when the peer closes or asks to close, a limit is
 * broken, or the server stops. Connection reads and writes poll in 50 ms steps and check the
 * shared mStopping flag, so stop ends every connection thread promptly. mPace is copied under
 * mMutex once per request, so setBodyPace takes effect from the next body on.
 */
#include "support/net/LoopbackHttpServer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QList>
#include <algorithm>
#include <chrono>
#include <cstring>

namespace vesk::test {

namespace {

constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
constexpr qint64 kMaxBodyBytes = 512LL * 1024 * 1024;  // room for a 300 MB video in one request

// The peer's own pace (a late or trickled answer), on its connection's thread; cut short when the
// server stops. Not a wait of a test's: nothing here has a condition to wait for.
void pause(int milliseconds, const std::atomic<bool> &stopping) {
  // steady_clock keeps wall-clock changes from stretching or cutting short the pause.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!stopping && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the pace above, in short steps
  }
}

}  // namespace

class LoopbackHttpServer::Connection {
 public:
  Connection(int fd, SSL_CTX *context, const std::atomic<bool> &stopping)
      : mFd(fd), mStopping(stopping) {
    // A null context means plain TCP: mSsl then stays null and every method takes the plain-socket
    // branch.
    if (context != nullptr) mSsl = SSL_new(context);
  }
  ~Connection() {
    if (mSsl != nullptr) {
      SSL_shutdown(mSsl);
      SSL_free(mSsl);
    }
  }
  bool secure() const { return mSsl != nullptr; }

  bool handshake() {
    if (mSsl == nullptr) return true;
    // The 5-second receive timeout bounds SSL_accept for a client that connects but never finishes
    // the handshake. It is cleared afterwards because later reads rely on poll instead.
    timeval timeout{5, 0};
    setsockopt(mFd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    SSL_set_fd(mSsl, mFd);
    const bool ok = SSL_accept(mSsl) == 1;
    timeval none{0, 0};
    setsockopt(mFd, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
    // Clearing the thread's OpenSSL error queue keeps a failed handshake's errors from showing up
    // in a later call on this thread.
    if (!ok) ERR_clear_error();
    return ok;
  }

  // Up to `capacity` bytes; 0 at the end of the stream, on an error or when the server stops.
  qint64 read(char *buffer, qint64 capacity) {
    for (;;) {
      if (mStopping) return 0;
      // Decrypted bytes already buffered inside OpenSSL don't show on the socket, so they are
      // taken before polling; otherwise poll could wait for data that has already arrived.
      if (mSsl != nullptr && SSL_pending(mSsl) > 0) return sslRead(buffer, capacity);
      pollfd poller{mFd, POLLIN, 0};
      const int ready = ::poll(&poller, 1, 50);
      // EINTR and timeouts loop; any other poll error ends the stream.
      if (ready < 0 && errno != EINTR) return 0;
      if (ready <= 0) continue;
      if (mSsl != nullptr) {
        const qint64 got = sslRead(buffer, capacity);
        if (got < 0) continue;  // a record not yet complete
        return got;
      }
      const ssize_t got = ::recv(mFd, buffer, static_cast<size_t>(capacity), 0);
      if (got < 0 && errno == EINTR) continue;
      return got > 0 ? got : 0;
    }
  }

  bool writeAll(const char *data, qint64 size) {
    while (size > 0) {
      if (mStopping) return false;
      qint64 sent = 0;
      if (mSsl != nullptr) {
        // SSL_write takes an int length, so large writes go out in pieces of at most 1 MiB.
        const int n = SSL_write(mSsl, data, static_cast<int>(std::min<qint64>(size, 1 << 20)));
        if (n <= 0) return false;
        sent = n;
      } else {
        const ssize_t n = ::send(mFd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent = n;
      }
      data += sent;
      size -= sent;
    }
    return true;
  }

 private:
  // Returns the bytes read, -1 when OpenSSL needs more socket data to complete a record, and 0 on
  // close or error.
  qint64 sslRead(char *buffer, qint64 capacity) {
    const int n = SSL_read(mSsl, buffer, static_cast<int>(std::min<qint64>(capacity, 1 << 20)));
    if (n > 0) return n;
    const int error = SSL_get_error(mSsl, n);
    ERR_clear_error();
    return error == SSL_ERROR_WANT_READ ? -1 : 0;
  }

  int mFd;
  SSL *mSsl = nullptr;
  const std::atomic<bool> &mStopping;
};

LoopbackHttpServer::LoopbackHttpServer(Handler handler, std::optional<TlsFiles> tls,
                                       int receiveBufferBytes)
    : mHandler(std::move(handler)) {
  // OpenSSL writes with write(2): a peer that hung up must not end the test process.
  signal(SIGPIPE, SIG_IGN);
  if (tls) {
    SSL_CTX *context = SSL_CTX_new(TLS_server_method());
    // The shared_ptr with a custom deleter owns the SSL_CTX; each Connection only borrows it.
    mTlsContext = std::shared_ptr<void>(context, [](void *c) { SSL_CTX_free(static_cast<SSL_CTX *>(c)); });
    if (SSL_CTX_use_certificate_chain_file(context,
                                           tls->certificateChainFile.toLocal8Bit().constData()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, tls->privateKeyFile.toLocal8Bit().constData(),
                                    SSL_FILETYPE_PEM) != 1) {
      // When the certificate or key cannot be loaded, no listener is made, so isListening is false
      // and port is 0.
      return;
    }
  }
  // Made last because its threads may call serve right away, and serve needs the handler and TLS
  // context ready.
  mListener = std::make_unique<LoopbackListener>([this](int fd) { serve(fd); }, receiveBufferBytes);
}

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

QString LoopbackHttpServer::hostAndPort() const {
  return QStringLiteral("127.0.0.1:%1").arg(port());
}

void LoopbackHttpServer::setBodyPace(const BodyPace &pace) {
  std::lock_guard lock(mMutex);
  mPace = pace;
}

void LoopbackHttpServer::stop() {
  // exchange runs the stop only once, so the destructor after an explicit stop does nothing more.
  if (mStopping.exchange(true)) return;
  if (mListener) mListener->stop();
}

void LoopbackHttpServer::serve(int fd) {
  Connection connection(fd, static_cast<SSL_CTX *>(mTlsContext.get()), mStopping);
  if (!connection.handshake()) return;
  QByteArray buffer;
  std::vector<char> block(256 * 1024);
  for (;;) {
    qsizetype headerEnd = -1;
    // With keep-alive, bytes left over from the previous request stay in buffer, so the search for
    // the next head starts there.
    while ((headerEnd = buffer.indexOf("\r\n\r\n")) < 0) {
      if (buffer.size() > kMaxHeaderBytes) return;
      const qint64 got = connection.read(block.data(), static_cast<qint64>(block.size()));
      if (got <= 0) return;
      buffer.append(block.data(), got);
    }
    HttpRequest request;
    request.secure = connection.secure();
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    buffer.remove(0, headerEnd + 4);
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3) return;
    request.method = requestLine[0];
    request.target = requestLine[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon <= 0) continue;
      // When a header name repeats, only its last value is kept.
      request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    // Answering 100 Continue before reading lets a client that waits for it go on to send the
    // body.
    if (request.header("expect").toLower() == "100-continue") {
      static const QByteArray kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      if (!connection.writeAll(kContinue.constData(), kContinue.size())) return;
    }
    bool ok = false;
    const QByteArray lengthText = request.header("content-length");
    const qint64 contentLength = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
    // An unparsable, negative or over-limit length, or any Transfer-Encoding, ends the connection
    // without a reply.
    if ((!lengthText.isEmpty() && !ok) || contentLength < 0 || contentLength > kMaxBodyBytes ||
        !request.header("transfer-encoding").isEmpty()) {
      return;  // chunked or absurd bodies are not spoken here
    }
    BodyPace pace;
    {
      std::lock_guard lock(mMutex);
      pace = mPace;
    }
    // Body bytes that arrived with the head are taken first, e.g. a 100-byte body with 30 bytes
    // already buffered reads the other 70 from the socket.
    const qint64 fromBuffer = std::min<qint64>(contentLength, buffer.size());
    request.body = buffer.left(fromBuffer);
    buffer.remove(0, fromBuffer);
    mBodyBytesRead += fromBuffer;
    request.body.reserve(contentLength);
    bool paused = false;
    qint64 readThisTick = 0;
    while (request.body.size() < contentLength) {
      // The one-off pause happens once per request, as soon as the body holds pauseAfterBytes;
      // bytes that came with the head count toward it.
      if (pace.pauseAfterBytes > 0 && !paused && request.body.size() >= pace.pauseAfterBytes) {
        paused = true;
        pause(pace.pauseMs, mStopping);
      }
      qint64 want = std::min<qint64>(contentLength - request.body.size(), block.size());
      // Caps want at what remains of the current tick. With kSlowReader (30 KiB per 100 ms tick)
      // at most 30720 bytes are read before each pause, about 300 KB a second.
      if (pace.bytesPerTick > 0) want = std::min<qint64>(want, pace.bytesPerTick - readThisTick);
      const qint64 got = connection.read(block.data(), want);
      if (got <= 0) {
        // The handler is never called for a body cut short; the counter lets tests see that the
        // client gave up.
        ++mBodiesCutShort;
        return;
      }
      request.body.append(block.data(), got);
      mBodyBytesRead += got;
      readThisTick += got;
      if (pace.bytesPerTick > 0 && readThisTick >= pace.bytesPerTick) {
        readThisTick = 0;
        pause(pace.tickMs, mStopping);
      }
    }

    const HttpResponse response = mHandler(request);
    // Close drops the connection without any reply. The delay pause below ends early when the
    // server stops.
    if (response.action == HttpResponse::Action::Close) return;
    pause(response.delayMs, mStopping);
    if (mStopping) return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason +
                      "\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &[name, value] : response.headers) head += name + ": " + value + "\r\n";
    // The connection closes after this reply when the handler asks or the client sent Connection:
    // close; otherwise the loop reads the next request.
    const bool close =
        response.closeAfterReply || request.header("connection").toLower() == "close";
    head += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    if (!connection.writeAll(head.constData(), head.size())) return;
    if (response.trickleBytes > 0) {
      // For example, a 10-byte body with trickleBytes 4 goes out as pieces of 4, 4 and 2 bytes,
      // with a pause after each piece, the last one included.
      for (qsizetype sent = 0; sent < response.body.size(); sent += response.trickleBytes) {
        const qsizetype piece = std::min<qsizetype>(response.trickleBytes, response.body.size() - sent);
        if (!connection.writeAll(response.body.constData() + sent, piece)) return;
        pause(response.trickleIntervalMs, mStopping);
      }
    } else if (!connection.writeAll(response.body.constData(), response.body.size())) {
      return;
    }
    if (close) return;
  }
}

}  // namespace vesk::test
