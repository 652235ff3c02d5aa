#include "net/HVNRESTTransport.h"

#include "net/CurlLibrary.h"
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QUrl>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "net/HVNRESTCallProgressObserver.h"
#include "net/MultipartBody.h"

namespace vesk::HVNRESTTransport {

namespace {

using Clock = std::chrono::steady_clock;

// A REST reply is a small XML document or one download chunk; anything larger is refused.
constexpr qsizetype kMaxReplyBytes = 64 * 1024 * 1024;
// The observer is asked at least this often while a body is sent, so a cancel is heard quickly.
constexpr auto kObserverPollInterval = std::chrono::milliseconds(20);
constexpr long kUploadBufferBytes = 512 * 1024;

struct EasyCleanup {
  void operator()(CURL *handle) const { libcurl().curl_easy_cleanup(handle); }
};
struct MultiCleanup {
  void operator()(CURLM *multi) const { libcurl().curl_multi_cleanup(multi); }
};
struct SlistFree {
  void operator()(curl_slist *list) const { libcurl().curl_slist_free_all(list); }
};

// One transfer handle per thread, driven through a multi handle of the same thread: libcurl keeps
// the thread's open connections there between calls, and a stop request from another thread can
// wake its wait at once.
struct ThreadHandles {
  std::unique_ptr<CURLM, MultiCleanup> multi{libcurl().curl_multi_init()};
  std::unique_ptr<CURL, EasyCleanup> easy{
      libcurl().curl_easy_init()};  // destroyed before the multi
};

ThreadHandles &threadHandles() {
  thread_local ThreadHandles handles;
  return handles;
}

struct Transfer {
  CURL *handle;
  const Request &request;
  Result &result;
  qint64 bodyOffset = 0;
  Clock::time_point lastProgress = Clock::now();
  Clock::time_point lastObserverCall{};
  curl_off_t lastDown = 0;
  curl_off_t lastUp = 0;
  // The connection's socket: set when the transfer opens a new one; a reused one is the handle's
  // last connection.
  curl_socket_t socket = CURL_SOCKET_BAD;
  std::uint64_t lastAcked = 0;
  std::uint64_t lastReceived = 0;
  bool bodyHandedOver = false;  // libcurl took the body's last byte at least once
  bool timedOut = false;
  bool cancelled = false;
  bool tooLarge = false;
};

size_t readBody(char *buffer, size_t size, size_t count, void *user) {
  auto *transfer = static_cast<Transfer *>(user);
  const size_t copied = transfer->request.body->read(transfer->bodyOffset, buffer, size * count);
  transfer->bodyOffset += static_cast<qint64>(copied);
  if (transfer->bodyOffset >= transfer->request.body->size()) transfer->bodyHandedOver = true;
  return copied;
}

// libcurl rewinds the body to send it again: for a proxy's login exchange, and when a kept-alive
// connection closed without a reply. A body that went out whole may have been taken by the
// service, so it is only sent again for a login; the call layer decides the rest.
int seekBody(void *user, curl_off_t offset, int origin) {
  auto *transfer = static_cast<Transfer *>(user);
  const qint64 size = transfer->request.body->size();
  if (origin != SEEK_SET || offset < 0 || offset > size) return CURL_SEEKFUNC_CANTSEEK;
  if (transfer->bodyOffset >= size && size > 0) {
    long status = 0;
    libcurl().curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 407 && status != 401) return CURL_SEEKFUNC_CANTSEEK;
  }
  transfer->bodyOffset = offset;
  return CURL_SEEKFUNC_OK;
}

int onNewSocket(void *user, curl_socket_t socket, curlsocktype purpose) {
  if (purpose == CURLSOCKTYPE_IPCXN) static_cast<Transfer *>(user)->socket = socket;
  return CURL_SOCKOPT_OK;
}

size_t writeReply(char *data, size_t size, size_t count, void *user) {
  auto *transfer = static_cast<Transfer *>(user);
  const size_t bytes = size * count;
  if (transfer->result.reply.size() + static_cast<qsizetype>(bytes) > kMaxReplyBytes) {
    transfer->tooLarge = true;
    return 0;  // ends the transfer
  }
  transfer->result.reply.append(data, static_cast<qsizetype>(bytes));
  return bytes;
}

// Whether the connection moved bytes the application counters cannot see: the peer acknowledging
// what sits in the socket's send buffer (megabytes on a fast link) or TLS records arriving.
bool connectionMoved(Transfer &transfer) {
  curl_socket_t socket = transfer.socket;
  if (socket == CURL_SOCKET_BAD &&
      (libcurl().curl_easy_getinfo(transfer.handle, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK ||
       socket == CURL_SOCKET_BAD)) {
    return false;
  }
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
      length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
    return false;
  }
  const bool moved = info.tcpi_bytes_acked != transfer.lastAcked ||
                     info.tcpi_bytes_received != transfer.lastReceived;
  transfer.lastAcked = info.tcpi_bytes_acked;
  transfer.lastReceived = info.tcpi_bytes_received;
  return moved;
}

// The read time-out is a time without progress in either direction: a large body that keeps moving
// is not cut off by it, even while the last of it waits in the socket's send buffer for the peer to
// take it. The whole exchange is bounded by the request's deadline instead, so a peer that trickles
// a byte now and then cannot hold the thread for ever.
int onProgress(void *user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto *transfer = static_cast<Transfer *>(user);
  if (transfer->request.stop.stop_requested()) {
    transfer->cancelled = true;
    return 1;
  }
  const Clock::time_point now = Clock::now();
  if (transfer->request.deadline && now >= *transfer->request.deadline) {
    transfer->timedOut = true;
    return 1;
  }
  const bool counted = downloaded != transfer->lastDown || uploaded != transfer->lastUp;
  const bool moved = connectionMoved(*transfer) || counted;
  if (moved) {
    transfer->lastProgress = now;
    transfer->lastDown = downloaded;
    transfer->lastUp = uploaded;
  } else if (now - transfer->lastProgress >
             std::chrono::seconds(transfer->request.timeOutSeconds)) {
    transfer->timedOut = true;
    return 1;
  }
  const Request &request = transfer->request;
  if (request.observer != nullptr && request.body != nullptr &&
      (counted || now - transfer->lastObserverCall >= kObserverPollInterval)) {
    transfer->lastObserverCall = now;
    if (!request.observer->updateProgress(static_cast<qint64>(uploaded), request.progressId)) {
      transfer->cancelled = true;
      return 1;
    }
  }
  return 0;
}

bool isCertificateFailure(CURLcode code) {
  switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return true;
    default:
      return false;
  }
}

void configure(CURL *handle, const Request &request, Transfer &transfer,
               std::unique_ptr<curl_slist, SlistFree> &headers) {
  libcurl().curl_easy_setopt(handle, CURLOPT_URL, request.url.constData());
  libcurl().curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  libcurl().curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  libcurl().curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  libcurl().curl_easy_setopt(handle, CURLOPT_USERAGENT, "Vesk/" VESK_VERSION);
  libcurl().curl_easy_setopt(handle, CURLOPT_TCP_KEEPALIVE, 1L);
  libcurl().curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT,
                             static_cast<long>(request.timeOutSeconds));
  libcurl().curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  libcurl().curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
  libcurl().curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
  libcurl().curl_easy_setopt(handle, CURLOPT_SOCKOPTFUNCTION, onNewSocket);
  libcurl().curl_easy_setopt(handle, CURLOPT_SOCKOPTDATA, &transfer);
  libcurl().curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeReply);
  libcurl().curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  // Certificates and host names are always checked.
  libcurl().curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  libcurl().curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.caCertificatesFile.isEmpty()) {
    libcurl().curl_easy_setopt(handle, CURLOPT_CAINFO,
                               request.caCertificatesFile.toLocal8Bit().constData());
  }
  if (request.httpProxy) {
    libcurl().curl_easy_setopt(handle, CURLOPT_PROXY, request.httpProxy->toUtf8().constData());
  }
  libcurl().curl_easy_setopt(handle, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
  if (request.proxyCredentials) {
    const RESTProxyCredentials &login = *request.proxyCredentials;
    const QString user =
        login.domain.isEmpty() ? login.user : login.domain + QLatin1Char('\\') + login.user;
    libcurl().curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, user.toUtf8().constData());
    libcurl().curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, login.password.toUtf8().constData());
  }
  // A 100-continue round trip per call would only slow every chunk down.
  headers.reset(libcurl().curl_slist_append(headers.release(), "Expect:"));
  for (const QByteArray &header : request.headers) {
    headers.reset(libcurl().curl_slist_append(headers.release(), header.constData()));
  }
  if (request.post && request.plainBody) {
    const QByteArray contentType = "Content-Type: " + request.plainBody->contentType;
    headers.reset(libcurl().curl_slist_append(headers.release(), contentType.constData()));
    libcurl().curl_easy_setopt(handle, CURLOPT_POST, 1L);
    libcurl().curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                               static_cast<curl_off_t>(request.plainBody->bytes.size()));
    libcurl().curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS,
                               request.plainBody->bytes.constData());
  } else if (request.post) {
    const QByteArray contentType = "Content-Type: " + MultipartBody::contentType();
    headers.reset(libcurl().curl_slist_append(headers.release(), contentType.constData()));
    libcurl().curl_easy_setopt(handle, CURLOPT_POST, 1L);
    libcurl().curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                               static_cast<curl_off_t>(request.body->size()));
    libcurl().curl_easy_setopt(handle, CURLOPT_READFUNCTION, readBody);
    libcurl().curl_easy_setopt(handle, CURLOPT_READDATA, &transfer);
    libcurl().curl_easy_setopt(handle, CURLOPT_SEEKFUNCTION, seekBody);
    libcurl().curl_easy_setopt(handle, CURLOPT_SEEKDATA, &transfer);
    libcurl().curl_easy_setopt(handle, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
  } else {
    libcurl().curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  }
  libcurl().curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
}

// Runs the transfer to its end. The wait for the socket is woken by a stop request, and the
// progress callback (which answers it) runs at least every kWaitSlice, so a cancel ends even a
// stalled exchange at once.
CURLcode run(CURLM *multi, CURL *handle, const std::stop_token &stop) {
  constexpr int kWaitSliceMs = 100;
  if (libcurl().curl_multi_add_handle(multi, handle) != CURLM_OK) return CURLE_FAILED_INIT;
  const std::stop_callback wake(stop, [multi] { libcurl().curl_multi_wakeup(multi); });
  CURLcode code = CURLE_OK;
  int running = 1;
  while (running > 0) {
    if (libcurl().curl_multi_perform(multi, &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    if (running > 0 &&
        libcurl().curl_multi_poll(multi, nullptr, 0, kWaitSliceMs, nullptr) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
  }
  int queued = 0;
  while (const CURLMsg *message = libcurl().curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
      code = message->data.result;
    }
  }
  libcurl().curl_multi_remove_handle(multi, handle);
  return code;
}

}  // namespace

Result perform(const Request &request) {
  Result result;
  if (const auto loaded = CurlLibrary::load(); !loaded) {
    result.failure = loaded.error().text;
    return result;
  }
  ThreadHandles &handles = threadHandles();
  CURL *handle = handles.easy.get();
  if (request.stop.stop_requested()) {
    result.outcome = Outcome::Cancelled;
    return result;
  }
  if (request.deadline && Clock::now() >= *request.deadline) {
    result.outcome = Outcome::TimedOut;
    return result;
  }
  if (handle == nullptr || handles.multi == nullptr || (request.post && request.body == nullptr && !request.plainBody)) {
    result.failure = QStringLiteral("no HTTP handle");
    return result;
  }
  libcurl().curl_easy_reset(handle);  // keeps the thread's open connections
  Transfer transfer{handle, request, result};
  std::unique_ptr<curl_slist, SlistFree> headers;
  configure(handle, request, transfer, headers);
  char errorText[CURL_ERROR_SIZE] = {};
  libcurl().curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);

  const CURLcode code = run(handles.multi.get(), handle, request.stop);

  long status = 0;
  long connectStatus = 0;
  long proxyAuthSchemes = 0;
  curl_off_t uploaded = 0;
  const char *contentType = nullptr;
  libcurl().curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  libcurl().curl_easy_getinfo(handle, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
  libcurl().curl_easy_getinfo(handle, CURLINFO_PROXYAUTH_AVAIL, &proxyAuthSchemes);
  libcurl().curl_easy_getinfo(handle, CURLINFO_SIZE_UPLOAD_T, &uploaded);
  libcurl().curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &contentType);
  libcurl().curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
  libcurl().curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);

  result.httpStatus = connectStatus == 407 ? 407 : status;
  result.contentType = contentType ? QString::fromLatin1(contentType) : QString();
  result.bodyFullySent =
      request.body != nullptr && (transfer.bodyHandedOver || uploaded >= request.body->size());
  result.proxyNeedsDomain = (proxyAuthSchemes & CURLAUTH_NTLM) != 0;
  result.failure = QString::fromUtf8(errorText[0] ? errorText : libcurl().curl_easy_strerror(code));

  if (code == CURLE_OK || result.httpStatus == 407) {
    result.outcome = Outcome::Completed;
  } else if (transfer.timedOut || code == CURLE_OPERATION_TIMEDOUT) {
    result.outcome = Outcome::TimedOut;
  } else if (transfer.cancelled) {
    result.outcome = Outcome::Cancelled;
  } else if (transfer.tooLarge) {
    result.outcome = Outcome::TooLarge;
  } else if (isCertificateFailure(code)) {
    result.outcome = Outcome::SSLFailed;
  } else {
    result.outcome = Outcome::Failed;
  }
  if (result.outcome != Outcome::Completed) result.reply.clear();
  return result;
}

QString proxyHostFor(const QByteArray &url, const std::optional<QString> &setting) {
  // libcurl's own order: the scheme's variable (http_proxy only in lower case), then all_proxy.
  static const char *const kSecure[] = {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
  static const char *const kPlain[] = {"http_proxy", "all_proxy", "ALL_PROXY"};
  QString proxy;
  if (setting) {
    proxy = *setting;
  } else if (url.startsWith("https:")) {
    for (const char *name : kSecure) {
      if (!(proxy = qEnvironmentVariable(name)).isEmpty()) break;
    }
  } else {
    for (const char *name : kPlain) {
      if (!(proxy = qEnvironmentVariable(name)).isEmpty()) break;
    }
  }
  if (proxy.isEmpty()) return {};
  const QUrl parsed = QUrl::fromUserInput(proxy);
  return parsed.host().isEmpty() ? proxy : parsed.host();
}

}  // namespace vesk::HVNRESTTransport
