#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "support/net/LoopbackListener.h"

namespace vesk::test {

// One HTTP/1.1 request as it arrived.
struct HttpRequest {
  QByteArray method;
  QByteArray target;                         // path and query, as sent
  std::map<QByteArray, QByteArray> headers;  // names lower-cased
  QByteArray body;
  bool secure = false;
  QByteArray header(const QByteArray &name) const {
    const auto it = headers.find(name.toLower());
    return it == headers.end() ? QByteArray() : it->second;
  }
};

// What the server does with a request: answer it (possibly late or slowly), or drop the
// connection.
struct HttpResponse {
  enum class Action { Reply, Close };
  Action action = Action::Reply;
  int status = 200;
  QByteArray reason = "OK";
  std::vector<std::pair<QByteArray, QByteArray>> headers = {};
  QByteArray body = {};
  int delayMs = 0;              // silence before anything is sent
  int trickleBytes = 0;         // when set, the body goes out this many bytes at a time...
  int trickleIntervalMs = 0;    // ...with this pause between pieces
  bool closeAfterReply = false;
};

// A small HTTP/1.1 server on a free loopback port, with keep-alive, `Expect: 100-continue`,
// optional TLS, and knobs for reading request bodies slowly. One thread per connection; the
// handler runs on it and must be thread-safe. Stops and joins everything when destroyed.
class LoopbackHttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest &)>;

  struct TlsFiles {
    QString certificateChainFile;  // PEM: the server's certificate (and intermediates)
    QString privateKeyFile;        // PEM
  };

  // Reads request bodies at most `bytesPerTick` every `tickMs` (0: as fast as they come), and stops
  // reading for `pauseMs` once `pauseAfterBytes` of a body are in (0: never).
  struct BodyPace {
    int bytesPerTick = 0;
    int tickMs = 0;
    qint64 pauseAfterBytes = 0;
    int pauseMs = 0;
  };
  // A service reading 300 KB a second: a body of megabytes waits in the sender's socket a while.
  static constexpr BodyPace kSlowReader{30 * 1024, 100, 0, 0};

  explicit LoopbackHttpServer(Handler handler, std::optional<TlsFiles> tls = std::nullopt,
                              int receiveBufferBytes = 0);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer &) = delete;
  LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

  bool isListening() const { return mListener && mListener->isListening(); }
  quint16 port() const { return mListener ? mListener->port() : 0; }
  // "127.0.0.1:port"
  QString hostAndPort() const;
  void setBodyPace(const BodyPace &pace);
  int connectionsAccepted() const { return mListener ? mListener->connectionsAccepted() : 0; }
  // Bytes of request bodies read so far, of every request.
  qint64 bodyBytesRead() const { return mBodyBytesRead; }
  // Requests whose connection ended before their body was whole: the client gave up, and the
  // handler never saw them.
  int bodiesCutShort() const { return mBodiesCutShort; }
  void stop();

 private:
  class Connection;
  void serve(int fd);

  Handler mHandler;
  std::shared_ptr<void> mTlsContext;  // SSL_CTX, owned
  std::atomic<bool> mStopping = false;
  std::atomic<qint64> mBodyBytesRead = 0;
  std::atomic<int> mBodiesCutShort = 0;

  mutable std::mutex mMutex;
  BodyPace mPace;                               // guarded
  std::unique_ptr<LoopbackListener> mListener;  // last: made once the rest is ready, stopped first
};

}  // namespace vesk::test
