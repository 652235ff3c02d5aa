#pragma once

#include <QByteArray>
#include <functional>
#include <optional>

#include <thrift/transport/TVirtualTransport.h>

#include "net/HttpExchange.h"

namespace vesk {

// One Thrift message to the service and its reply: the program's is HttpExchange::perform; tests
// and the fuzz target answer with their own.
using EvernotePost = std::function<HttpExchange::Result(const HttpExchange::Request &)>;

// The largest reply taken: one EDAM structure (a note comes back without its resources' bodies).
inline constexpr qsizetype kEvernoteMaxReplyBytes = 32 * 1024 * 1024;

// How an exchange with the service failed: no whole reply (`outcome` says why), or a reply with a
// status other than 200.
struct EvernoteTransferFailure {
  HttpExchange::Outcome outcome = HttpExchange::Outcome::Failed;
  long httpStatus = 0;
  QString description;  // the client's words or the status, for the log
};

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

  const std::optional<EvernoteTransferFailure> &lastFailure() const { return mLastFailure; }
  // The last message reached the service whole: whatever became of the reply, it may have acted.
  bool messageDelivered() const { return mMessageDelivered; }
  // Bytes of the reply not read yet.
  qsizetype unreadBytes() const { return mReply.size() - mReadOffset; }

 private:
  HttpExchange::Request mRequest;
  EvernotePost mPost;
  QByteArray mMessage;
  QByteArray mReply;
  qsizetype mReadOffset = 0;
  std::optional<EvernoteTransferFailure> mLastFailure;
  bool mMessageDelivered = false;
};

}  // namespace vesk
