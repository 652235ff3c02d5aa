/*
 * Performs one blocking HTTPS POST with libcurl's easy interface and returns the whole reply body
 * or a classified failure. A stack Exchange record is shared with both callbacks through their
 * user pointers: writeReply collects the body under a size bound, and onProgress watches the stop
 * token and a stall timer. After curl_easy_perform returns, the flags those callbacks set are
 * checked before libcurl's own result code.
 */
#include "destinations/evernote/EvernoteHttpPost.h"

#include "net/CurlLibrary.h"

#include <chrono>
#include <memory>

namespace vesk {

namespace {

// The deleters release the handle and the header list through the loaded library on every return
// path.
struct EasyCleanup {
  void operator()(CURL *handle) const { libcurl().curl_easy_cleanup(handle); }
};
struct SlistFree {
  void operator()(curl_slist *list) const { libcurl().curl_slist_free_all(list); }
};

struct Exchange {
  explicit Exchange(const EvernoteHttpRequest &request) : request(request) {}
  const EvernoteHttpRequest &request;
  QByteArray reply;
  bool tooLarge = false;
  bool cancelled = false;
  bool stalled = false;
  curl_off_t lastDown = 0;
  curl_off_t lastUp = 0;
  // Set at construction, while the counts start at zero, so time spent connecting already counts
  // toward the stall time-out.
  std::chrono::steady_clock::time_point lastProgress = std::chrono::steady_clock::now();
};

size_t writeReply(char *data, size_t size, size_t count, void *user) {
  auto *exchange = static_cast<Exchange *>(user);
  const auto bytes = static_cast<qsizetype>(size * count);
  // Example: with 32 MiB minus 10 bytes held, a 16-byte chunk trips the bound. Returning 0 makes
  // libcurl abort with a write error, which tooLarge later reports as BadReply.
  if (exchange->reply.size() + bytes > kEvernoteMaxReplyBytes) {
    exchange->tooLarge = true;
    return 0;
  }
  exchange->reply.append(data, bytes);
  return size * count;
}

// A non-zero return aborts the transfer; the flag set just before it tells postThriftMessage why.
int onProgress(void *user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto *exchange = static_cast<Exchange *>(user);
  if (exchange->request.stop.stop_requested()) {
    exchange->cancelled = true;
    return 1;
  }
  const auto now = std::chrono::steady_clock::now();
  // A change in either count, upload or download, resets the stall timer.
  if (downloaded != exchange->lastDown || uploaded != exchange->lastUp) {
    exchange->lastDown = downloaded;
    exchange->lastUp = uploaded;
    exchange->lastProgress = now;
  } else if (now - exchange->lastProgress >
             std::chrono::seconds(exchange->request.stallTimeOutSeconds)) {
    exchange->stalled = true;
    return 1;
  }
  return 0;
}

}  // namespace

std::expected<QByteArray, EvernoteHttpFailure> postThriftMessage(
    const EvernoteHttpRequest &request) {
  using Kind = EvernoteHttpFailure::Kind;
  if (request.stop.stop_requested())
    return std::unexpected(EvernoteHttpFailure{Kind::Cancelled, {}});
  if (const auto loaded = CurlLibrary::load(); !loaded)
    return std::unexpected(EvernoteHttpFailure{Kind::NoConnection, loaded.error().text});
  std::unique_ptr<CURL, EasyCleanup> handle(libcurl().curl_easy_init());
  if (!handle) return std::unexpected(EvernoteHttpFailure{Kind::NoConnection, "no HTTP handle"});
  CURL *easy = handle.get();
  Exchange exchange(request);
  std::unique_ptr<curl_slist, SlistFree> headers;
  for (const char *header :
       {"Content-Type: application/x-thrift", "Accept: application/x-thrift", "Expect:"}) {
    // release hands the list to curl_slist_append and reset takes back the new head. The empty
    // Expect: header stops libcurl from sending Expect: 100-continue.
    headers.reset(libcurl().curl_slist_append(headers.release(), header));
  }
  const QByteArray caFile = request.caCertificatesFile.toLocal8Bit();
  char errorText[CURL_ERROR_SIZE] = {};

  libcurl().curl_easy_setopt(easy, CURLOPT_URL, request.url.constData());
  libcurl().curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Only https is allowed and redirects are not followed.
  libcurl().curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  libcurl().curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  libcurl().curl_easy_setopt(easy, CURLOPT_USERAGENT, "Vesk/" VESK_VERSION);
  libcurl().curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  libcurl().curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.isEmpty()) libcurl().curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.constData());
  libcurl().curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT,
                             static_cast<long>(request.connectTimeOutSeconds));
  libcurl().curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
  libcurl().curl_easy_setopt(easy, CURLOPT_POST, 1L);
  // libcurl does not copy POSTFIELDS, so request.body must stay alive until perform returns.
  libcurl().curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.constData());
  libcurl().curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body.size()));
  libcurl().curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeReply);
  libcurl().curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
  // Without this, the transfer callback that handles stop and stall is never called.
  libcurl().curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  libcurl().curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
  libcurl().curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &exchange);
  libcurl().curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);

  const CURLcode code = libcurl().curl_easy_perform(easy);
  long status = 0;
  libcurl().curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  const QString words =
      QString::fromUtf8(errorText[0] ? errorText : libcurl().curl_easy_strerror(code));
  // A cancel or stall aborts through the callback and an oversized reply through a write error, so
  // these flags come before the generic NoConnection branch.
  if (exchange.cancelled) return std::unexpected(EvernoteHttpFailure{Kind::Cancelled, {}});
  if (exchange.stalled || code == CURLE_OPERATION_TIMEDOUT)
    return std::unexpected(EvernoteHttpFailure{Kind::TimedOut, words});
  if (exchange.tooLarge)
    return std::unexpected(EvernoteHttpFailure{Kind::BadReply, QStringLiteral("reply too large")});
  if (code != CURLE_OK) return std::unexpected(EvernoteHttpFailure{Kind::NoConnection, words});
  // Stays 0 when no response arrived; any status but 200 is a bad reply, including a redirect,
  // since redirects are not followed.
  if (status != 200) {
    return std::unexpected(
        EvernoteHttpFailure{Kind::BadReply, QStringLiteral("HTTP status %1").arg(status)});
  }
  return exchange.reply;
}

}  // namespace vesk
