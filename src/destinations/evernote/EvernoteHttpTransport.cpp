/*
 * Adapts Thrift's transport interface to one HTTP POST per message. write() gathers the protocol's
 * bytes in mMessage, flush() hands them to the injected post function and keeps the reply, and
 * read() serves that reply in order from mReadOffset. Each flush first clears the previous reply
 * and failure, so reads only ever see the latest exchange. A failed or non-200 exchange leaves
 * mReply empty with a zero message-size budget, so the protocol's first read gets 0 bytes.
 */
#include "destinations/evernote/EvernoteHttpTransport.h"

#include <algorithm>
#include <cstring>

namespace vesk {

EvernoteHttpTransport::EvernoteHttpTransport(HttpExchange::Request request, EvernotePost post)
    : mRequest(std::move(request)), mPost(std::move(post)) {
  // These are set whatever the caller's request said: POST over HTTPS, replies capped at
  // kEvernoteMaxReplyBytes, Thrift accepted.
  mRequest.method = HttpExchange::Method::Post;
  mRequest.httpsOnly = true;
  mRequest.maxReplyBytes = kEvernoteMaxReplyBytes;
  mRequest.headers.append("Accept: application/x-thrift");
}

uint32_t EvernoteHttpTransport::read(uint8_t *buffer, uint32_t length) {
  const auto available = static_cast<uint32_t>(mReply.size() - mReadOffset);
  // Never copies past the reply: asking for 10 bytes with 4 left gives 4, and with none left gives
  // 0.
  const uint32_t count = std::min(length, available);
  if (count == 0) return 0;  // the runtime turns a short reply into END_OF_FILE
  std::memcpy(buffer, mReply.constData() + mReadOffset, count);
  mReadOffset += count;
  // Counts against the budget set in flush(), so the protocol's size checks follow what has
  // actually been read.
  countConsumedMessageBytes(count);
  return count;
}

void EvernoteHttpTransport::write(const uint8_t *buffer, uint32_t length) {
  mMessage.append(reinterpret_cast<const char *>(buffer), length);
}

void EvernoteHttpTransport::flush() {
  mReply.clear();
  mReadOffset = 0;
  mLastFailure.reset();
  // The gathered message becomes the body and is cleared at once, so the next call's writes start
  // empty even if this post fails.
  mRequest.plainBody = HttpExchange::Request::PlainBody{mMessage, "application/x-thrift"};
  mMessage.clear();
  HttpExchange::Result result = mPost(mRequest);
  mRequest.plainBody.reset();
  mLastEnd = TransferEnd::of(result);
  // A Completed outcome marks the body as delivered, whatever TransferEnd::of reported.
  mLastEnd.bodyDelivered |= result.outcome == HttpExchange::Outcome::Completed;
  resetConsumedMessageSize();
  if (result.outcome != HttpExchange::Outcome::Completed || result.httpStatus != 200) {
    // Kept for the caller; the empty reply ends the call at its first read.
    mLastFailure = result.outcome == HttpExchange::Outcome::Completed
                       ? QStringLiteral("HTTP status %1").arg(result.httpStatus)
                       : result.failure;
    // A zero budget: together with the empty reply, nothing can be read.
    resetConsumedMessageSize(0);
    return;
  }
  mReply = std::move(result.reply);
  // The budget is the reply's own length; a 1200-byte reply allows exactly 1200 bytes of reads.
  resetConsumedMessageSize(static_cast<long>(mReply.size()));
}

}  // namespace vesk
