#pragma once

#include <QByteArray>
#include <optional>

#include <thrift/transport/TVirtualTransport.h>

#include "destinations/evernote/EvernoteHttpPost.h"

namespace vesk {

// The Thrift transport of the EDAM clients: what the protocol writes is collected, flush() posts it
// as one message (EvernoteHttpPost) and the reply is what the protocol then reads. A reply bounds
// what the protocol may read: a length field larger than the reply fails at once instead of
// allocating. A failed POST leaves no reply, so the protocol's next read fails with the runtime's
// own end-of-file exception; lastFailure() tells what happened.
// Used on one thread at a time (the share thread).
class EvernoteHttpTransport
    : public apache::thrift::transport::TVirtualTransport<EvernoteHttpTransport> {
 public:
  // `request` gives the address, the trusted authorities, the time-outs and the stop token; its
  // body is the message.
  EvernoteHttpTransport(EvernoteHttpRequest request, EvernoteHttpPost post);

  bool isOpen() const override { return true; }
  uint32_t read(uint8_t *buffer, uint32_t length);
  void write(const uint8_t *buffer, uint32_t length);
  void flush() override;

  const std::optional<EvernoteHttpFailure> &lastFailure() const { return mLastFailure; }

 private:
  EvernoteHttpRequest mRequest;
  EvernoteHttpPost mPost;
  QByteArray mReply;
  qsizetype mReadOffset = 0;
  std::optional<EvernoteHttpFailure> mLastFailure;
};

}  // namespace vesk
