#pragma once

#include <QByteArray>
#include <functional>
#include <optional>

#include <thrift/transport/TVirtualTransport.h>

#include "net/HttpExchange.h"
#include "net/TransferEnd.h"

namespace vesk {

// One Thrift message to the service and its reply: the program's is HttpExchange::perform; tests
// and the fuzz target answer with their own.
using EvernotePost = std::function<HttpExchange::Result(const HttpExchange::Request &)>;

// The largest reply taken: one EDAM structure (a note comes back without its resources' bodies).
inline constexpr qsizetype kEvernoteMaxReplyBytes = 32 * 1024 * 1024;


// The Thrift transport of the EDAM clients: what the protocol writes is collected, flush() posts it
// as one HTTPS POST of application/x-thrift through `post`, and the reply is what the protocol then
// reads (EvernoteBinaryProtocol checks it as it goes). A reply bounds what the protocol may read:
// a length past its end fails at once instead of allocating. A failed POST leaves no reply, so the
// protocol's next read fails with the runtime's own end-of-file exception; lastFailure() tells what
// happened. Used on one thread at a time (the share thread or the delete worker).
class EvernoteHttpTransport
    : public apache::thrift::transport::TVirtualTransport<EvernoteHttpTransport> {
 public:
  // `request` gives the address, the trusted authorities, the time-outs and the stop token; the
  // transport adds the message.
  EvernoteHttpTransport(HttpExchange::Request request, EvernotePost post);

  bool isOpen() const override { return true; }
  uint32_t read(uint8_t *buffer, uint32_t length);
  void write(const uint8_t *buffer, uint32_t length);
  void flush() override;

  // How the last message's exchange ended; bodyDelivered: it reached the service whole, so
  // whatever became of the reply, the service may have acted.
  const TransferEnd &lastEnd() const { return mLastEnd; }
  // Why the last exchange failed (no whole reply, or a status other than 200), for the log.
  const std::optional<QString> &lastFailure() const { return mLastFailure; }
  // Bytes of the reply not read yet.
  qsizetype unreadBytes() const { return mReply.size() - mReadOffset; }

 private:
  HttpExchange::Request mRequest;
  EvernotePost mPost;
  QByteArray mMessage;
  QByteArray mReply;
  qsizetype mReadOffset = 0;
  TransferEnd mLastEnd;
  std::optional<QString> mLastFailure;
};

}  // namespace vesk
