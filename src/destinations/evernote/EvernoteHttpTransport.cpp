#include "destinations/evernote/EvernoteHttpTransport.h"

#include <algorithm>
#include <cstring>

#include <thrift/transport/TTransportException.h>

#include "destinations/evernote/ThriftReplyCheck.h"

namespace vesk {

using apache::thrift::transport::TTransportException;

EvernoteHttpTransport::EvernoteHttpTransport(EvernoteHttpRequest request, EvernoteHttpPost post)
    : mRequest(std::move(request)), mPost(std::move(post)) {
  mRequest.body.clear();
}

uint32_t EvernoteHttpTransport::read(uint8_t *buffer, uint32_t length) {
  const auto available = static_cast<uint32_t>(mReply.size() - mReadOffset);
  const uint32_t count = std::min(length, available);
  if (count == 0) return 0;  // the runtime turns a short reply into END_OF_FILE
  std::memcpy(buffer, mReply.constData() + mReadOffset, count);
  mReadOffset += count;
  countConsumedMessageBytes(count);
  return count;
}

void EvernoteHttpTransport::write(const uint8_t *buffer, uint32_t length) {
  mRequest.body.append(reinterpret_cast<const char *>(buffer), length);
}

void EvernoteHttpTransport::flush() {
  mReply.clear();
  mReadOffset = 0;
  mLastFailure.reset();
  auto reply = mPost(mRequest);
  mRequest.body.clear();
  if (!reply) {
    mLastFailure = reply.error();
    throw TTransportException(TTransportException::UNKNOWN, "the Evernote service did not answer");
  }
  if (auto readable = ThriftReplyCheck::check(*reply); !readable) {
    mLastFailure = readable.error();
    throw TTransportException(TTransportException::CORRUPTED_DATA, "unreadable Evernote reply");
  }
  mReply = std::move(*reply);
  resetConsumedMessageSize();
  resetConsumedMessageSize(static_cast<long>(mReply.size()));
}

}  // namespace vesk
