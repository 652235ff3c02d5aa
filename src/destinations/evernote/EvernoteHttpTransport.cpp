#include "destinations/evernote/EvernoteHttpTransport.h"

#include <algorithm>
#include <cstring>

#include "destinations/evernote/ThriftReplyCheck.h"

namespace vesk {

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
  resetConsumedMessageSize();
  if (!reply) {
    // Kept for the caller; the empty reply ends the call at its first read.
    mLastFailure = reply.error();
    resetConsumedMessageSize(0);
    return;
  }
  if (auto readable = ThriftReplyCheck::check(*reply); !readable) {
    // Thrift's generated code would read what it cannot represent: the call ends at its first
    // read instead, with the reply's fault kept for the caller.
    mLastFailure = readable.error();
    resetConsumedMessageSize(0);
    return;
  }
  mReply = std::move(*reply);
  resetConsumedMessageSize(static_cast<long>(mReply.size()));
}

}  // namespace vesk
