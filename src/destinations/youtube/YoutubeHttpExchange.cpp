/*
 * Performs one HTTP exchange through the libcurl that CurlLibrary loads. perform checks the stop
 * token, opens the body parts into a BodyStream, sets up an easy handle whose callbacks all share
 * one Transfer, then drives that handle through a multi handle in run. The callbacks abort by
 * return value and record why in the Transfer's flags. perform reads those flags before curl's
 * result, so a cancel, an oversized reply or an unreadable file is reported as such and not as
 * curl's own abort code.
 */
#include "destinations/youtube/YoutubeHttpExchange.h"

#include "net/CurlLibrary.h"
#include "platform/GuardedFileRead.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

namespace vesk::YoutubeHttpExchange {

namespace {

using Clock = std::chrono::steady_clock;

// These deleters free each handle and list through the loaded library on every return path.
struct EasyCleanup {
  void operator()(CURL *handle) const { libcurl().curl_easy_cleanup(handle); }
};
struct MultiCleanup {
  void operator()(CURLM *multi) const { libcurl().curl_multi_cleanup(multi); }
};
struct SlistFree {
  void operator()(curl_slist *list) const { libcurl().curl_slist_free_all(list); }
};

// The request body as one stream over its parts. Files are opened when the exchange starts.
class BodyStream {
 public:
  // A part with a file path is sent as that file alone, even when it also has bytes. A failed open
  // returns false at once, and perform gives up on the whole stream.
  bool open(const std::vector<BodyPart> &parts) {
    for (const BodyPart &part : parts) {
      Piece piece{&part, nullptr, part.bytes.size()};
      if (!part.filePath.isEmpty()) {
        piece.file = std::make_unique<QFile>(part.filePath);
        if (!GuardedFileRead::open(*piece.file)) return false;
        piece.size = piece.file->size();
      }
      mSize += piece.size;
      mPieces.push_back(std::move(piece));
    }
    return true;
  }
  qint64 size() const { return mSize; }
  // Only absolute offsets within the body are accepted; the end itself is a valid offset.
  bool seek(qint64 offset) {
    if (offset < 0 || offset > mSize) return false;
    mOffset = offset;
    return true;
  }
  // Copies up to `length` bytes from the current offset; -1 when a file could not be read.
  qint64 read(char *buffer, qint64 length) {
    // Pieces are walked with their running start offsets. With a 10-byte text and a 100-byte file,
    // offset 5 and length 20, the text gives 5 bytes and the file its first 15. At the end of the
    // body the result is 0, which libcurl reads as the body's end.
    qint64 copied = 0;
    qint64 start = 0;
    for (Piece &piece : mPieces) {
      const qint64 end = start + piece.size;
      if (mOffset < end && copied < length) {
        const qint64 within = mOffset - start;
        const qint64 wanted = std::min(length - copied, end - mOffset);
        qint64 got = 0;
        if (piece.file) {
          if (!piece.file->seek(within)) return -1;
          got = piece.file->read(buffer + copied, wanted);
          if (got <= 0) return -1;  // the file shrank or failed while it was sent
        } else {
          std::memcpy(buffer + copied, piece.part->bytes.constData() + within,
                      static_cast<size_t>(wanted));
          got = wanted;
        }
        copied += got;
        mOffset += got;
      }
      start = end;
    }
    return copied;
  }

 private:
  struct Piece {
    const BodyPart *part;
    std::unique_ptr<QFile> file;
    qint64 size;
  };
  std::vector<Piece> mPieces;
  qint64 mSize = 0;
  qint64 mOffset = 0;
};

// Every callback gets this object. lastReported starts at -1 so that a count of 0 still counts as
// new, and the epoch lastReport lets the first report through the interval test.
struct Transfer {
  const Request &request;
  BodyStream body;
  Reply reply;
  bool tooLarge = false;
  bool unreadable = false;
  bool cancelled = false;
  curl_off_t lastReported = -1;
  Clock::time_point lastReport{};
};

// The abort code stops the transfer; the flag lets perform name the cause FileUnreadable.
size_t readBody(char *buffer, size_t size, size_t count, void *user) {
  auto *transfer = static_cast<Transfer *>(user);
  const qint64 got = transfer->body.read(buffer, static_cast<qint64>(size * count));
  if (got < 0) {
    transfer->unreadable = true;
    return CURL_READFUNC_ABORT;
  }
  return static_cast<size_t>(got);
}

// libcurl asks for this when it must send the body again; only seeks from the start are supported.
int seekBody(void *user, curl_off_t offset, int origin) {
  auto *transfer = static_cast<Transfer *>(user);
  if (origin != SEEK_SET || !transfer->body.seek(offset)) return CURL_SEEKFUNC_CANTSEEK;
  return CURL_SEEKFUNC_OK;
}

size_t writeReply(char *data, size_t size, size_t count, void *user) {
  auto *transfer = static_cast<Transfer *>(user);
  const auto bytes = static_cast<qsizetype>(size * count);
  // Accepting fewer bytes than offered makes libcurl abort. With 4 MiB less 10 bytes already held,
  // a 16 KiB chunk sets tooLarge.
  if (transfer->reply.body.size() + bytes > kMaxReplyBytes) {
    transfer->tooLarge = true;
    return 0;
  }
  transfer->reply.body.append(data, bytes);
  return size * count;
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
  auto *transfer = static_cast<Transfer *>(user);
  const Request &request = transfer->request;
  // The stop is checked before anything else, so it also ends downloads and exchanges without a
  // body.
  if (request.stop.stop_requested()) {
    transfer->cancelled = true;
    return 1;
  }
  // With no callback or an empty body there is nothing to report, and a count that has not moved
  // is not reported twice.
  if (!request.uploadProgress || transfer->body.size() == 0 || uploaded == transfer->lastReported) {
    return 0;
  }
  const Clock::time_point now = Clock::now();
  const bool last = uploaded >= transfer->body.size();
  // The last byte is reported even within 100 ms of the previous report.
  if (last || now - transfer->lastReport >= std::chrono::milliseconds(kProgressIntervalMs)) {
    transfer->lastReported = uploaded;
    transfer->lastReport = now;
    request.uploadProgress(static_cast<qint64>(uploaded), transfer->body.size());
  }
  return 0;
}

// Codes that are not listed become Failed.
Failure failureOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return Failure::NoConnection;
    case CURLE_OPERATION_TIMEDOUT:
      return Failure::TimedOut;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return Failure::TLSFailed;
    default:
      return Failure::Failed;
  }
}

// Runs the transfer through a multi handle so that a stop request wakes the wait at once.
CURLcode run(CURL *handle, const std::stop_token &stop) {
  // curl_multi_poll waits at most 100 ms, and curl_multi_wakeup from the stop callback cuts that
  // wait short. The callback is declared after the multi handle, so it is unregistered before the
  // handle is freed.
  std::unique_ptr<CURLM, MultiCleanup> multi(libcurl().curl_multi_init());
  if (!multi || libcurl().curl_multi_add_handle(multi.get(), handle) != CURLM_OK)
    return CURLE_FAILED_INIT;
  const std::stop_callback wake(stop, [raw = multi.get()] { libcurl().curl_multi_wakeup(raw); });
  CURLcode code = CURLE_OK;
  int running = 1;
  while (running > 0) {
    if (libcurl().curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    // A stop seen here is turned into the callback-abort code, which perform reports as Cancelled.
    if (stop.stop_requested()) {
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    if (running > 0 &&
        libcurl().curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
  }
  int queued = 0;
  // The transfer's own result comes from its completion message. When the loop broke early there
  // is no such message, and the code set there remains.
  while (const CURLMsg *message = libcurl().curl_multi_info_read(multi.get(), &queued)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == handle) code = message->data.result;
  }
  // The handle is removed before the multi handle is freed here and before perform frees it.
  libcurl().curl_multi_remove_handle(multi.get(), handle);
  return code;
}

}  // namespace

std::expected<Reply, Failure> perform(const Request &request) {
  if (request.stop.stop_requested()) return std::unexpected(Failure::Cancelled);
  Transfer transfer{request, {}, {}};
  // The body is opened before libcurl is loaded, so a missing file fails without touching the
  // network.
  if (!transfer.body.open(request.body)) return std::unexpected(Failure::FileUnreadable);
  if (!CurlLibrary::load()) return std::unexpected(Failure::Failed);  // load() logged why

  std::unique_ptr<CURL, EasyCleanup> easy(libcurl().curl_easy_init());
  if (!easy) return std::unexpected(Failure::Failed);
  CURL *handle = easy.get();
  libcurl().curl_easy_setopt(handle, CURLOPT_URL, request.url.constData());
  // Keeps libcurl from using signals for its time-outs, which it needs when it runs off the main
  // thread.
  libcurl().curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  libcurl().curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  libcurl().curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  libcurl().curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT,
                             static_cast<long>(request.connectTimeoutSeconds));
  // A stall: under one byte a second, both ways, for the whole stall time-out.
  libcurl().curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  libcurl().curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME,
                             static_cast<long>(request.stallTimeoutSeconds));
  libcurl().curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  libcurl().curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  const QByteArray caFile = request.caCertificatesFile.toLocal8Bit();
  // An empty path leaves libcurl's default authorities in place.
  if (!caFile.isEmpty()) libcurl().curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.constData());
  // Turning progress on is what makes onProgress run, and with it the stop check.
  libcurl().curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  libcurl().curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
  libcurl().curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
  libcurl().curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeReply);
  libcurl().curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);

  std::unique_ptr<curl_slist, SlistFree> headers;
  // No 100-continue round trip: the service answers a refusal after the body anyway.
  headers.reset(libcurl().curl_slist_append(headers.release(), "Expect:"));
  for (const QByteArray &header : request.headers) {
    headers.reset(libcurl().curl_slist_append(headers.release(), header.constData()));
  }
  if (request.method == "POST") {
    libcurl().curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // With the size known ahead, libcurl sends a Content-Length and streams the body through
    // readBody.
    libcurl().curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                               static_cast<curl_off_t>(transfer.body.size()));
    libcurl().curl_easy_setopt(handle, CURLOPT_READFUNCTION, readBody);
    libcurl().curl_easy_setopt(handle, CURLOPT_READDATA, &transfer);
    libcurl().curl_easy_setopt(handle, CURLOPT_SEEKFUNCTION, seekBody);
    libcurl().curl_easy_setopt(handle, CURLOPT_SEEKDATA, &transfer);
    libcurl().curl_easy_setopt(handle, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
  } else if (request.method == "DELETE") {
    libcurl().curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "DELETE");
  } else {
    libcurl().curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  }
  libcurl().curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

  const CURLcode code = run(handle, request.stop);
  // The cancel is tested first because a stop also shows up as an abort that failureOf would
  // otherwise turn into Failed.
  if (transfer.cancelled || request.stop.stop_requested())
    return std::unexpected(Failure::Cancelled);
  // These flags come before the curl code because their aborts surface as plain write or read
  // errors.
  if (transfer.tooLarge) return std::unexpected(Failure::TooLarge);
  if (transfer.unreadable) return std::unexpected(Failure::FileUnreadable);
  if (code != CURLE_OK) return std::unexpected(failureOf(code));
  // An HTTP error status still comes back as a Reply here; the caller judges the status.
  libcurl().curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &transfer.reply.status);
  const char *type = nullptr;
  if (libcurl().curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK &&
      type != nullptr) {
    // The type is copied because the string belongs to the handle, which is freed on return.
    transfer.reply.contentType = type;
  }
  return std::move(transfer.reply);
}

}  // namespace vesk::YoutubeHttpExchange
