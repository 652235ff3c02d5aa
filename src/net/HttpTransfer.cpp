#include "net/HttpTransfer.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "net/ConnectionSockets.h"
#include "net/CurlLibrary.h"
#include "net/CurlMultiRun.h"
#include "net/MultipartBody.h"
#include "net/SocketLinger.h"

namespace vesk::HttpExchange {

namespace {

// Progress is reported at least this often while a body is sent, so a cancel is heard quickly.
constexpr auto kProgressInterval = std::chrono::milliseconds(20);
// The longest a wait for the socket lasts before the stop token and the bounds are looked at.
constexpr auto kWaitSlice = std::chrono::milliseconds(100);
constexpr long kUploadBufferBytes = 512 * 1024;

// One transfer handle per thread, driven through a multi handle of the same thread: libcurl keeps
// the thread's open connections there between exchanges, and a stop request from another thread
// can wake its wait at once.
struct ThreadHandles {
  ConnectionSockets sockets;  // goes last: the multi's cleanup closes its connections through it
  std::unique_ptr<CURLM, CurlMultiCleanup> multi{libcurl().curl_multi_init()};
  std::unique_ptr<CURL, CurlEasyCleanup> easy{libcurl().curl_easy_init()};  // goes before the multi
};

ThreadHandles &threadHandles() {
  thread_local ThreadHandles handles;
  return handles;
}

struct Transfer {
  CURL *handle;
  const Request &request;
  Clock::time_point deadline;
  Result &result;
  ConnectionSockets &sockets;
  qint64 bodySize = 0;
  qint64 bodyOffset = 0;
  qint64 replyBytes = 0;
  Clock::time_point lastMoved = Clock::now();
  Clock::time_point lastProgressCall{};
  curl_off_t lastDown = 0;
  curl_off_t lastUp = -1;
  qint64 lastReceived = -1;  // of the body, as last reported to the progress callback
  // The connection's socket: the one the transfer opens while it connects, then the one its
  // request goes out on, a connection kept from an exchange before included.
  curl_socket_t socket = CURL_SOCKET_BAD;
  std::uint64_t lastAcked = 0;
  std::uint64_t lastBytesIn = 0;
  bool bodyHandedOver = false;  // libcurl took the body's last byte at least once
  // The exchange was given up while the body's end had not left this computer yet: the abortive
  // close (onNewSocket()) discards it, so the service never has the whole body.
  bool tailHeldBack = false;
  bool bodyUnreadable = false;
  bool sinkRefused = false;
  bool timedOut = false;
  bool cancelled = false;
  bool tooLarge = false;
};

size_t readBody(char *buffer, size_t size, size_t count, void *user) {
  auto *transfer = static_cast<Transfer *>(user);
  std::optional<std::size_t> copied;
  if (const auto &plain = transfer->request.plainBody) {
    const qint64 left = transfer->bodySize - transfer->bodyOffset;
    copied = std::size_t(std::clamp<qint64>(qint64(size * count), 0, left));
    std::memcpy(buffer, plain->bytes.constData() + transfer->bodyOffset, *copied);
  } else {
    copied = transfer->request.body->read(transfer->bodyOffset, buffer, size * count);
  }
  if (!copied) {
    transfer->bodyUnreadable = true;
    return CURL_READFUNC_ABORT;
  }
  transfer->bodyOffset += static_cast<qint64>(*copied);
  if (transfer->bodyOffset >= transfer->bodySize) transfer->bodyHandedOver = true;
  return *copied;
}

// libcurl rewinds the body to send it again: for a proxy's or a server's login exchange, and when
// a kept-alive connection closed without a reply. A body that went out whole may have been taken
// by the service, so it is only sent again for a login. Every body goes through readBody() for
// this: one libcurl held in memory (CURLOPT_COPYPOSTFIELDS) it would send again by itself.
int seekBody(void *user, curl_off_t offset, int origin) {
  auto *transfer = static_cast<Transfer *>(user);
  if (origin != SEEK_SET || offset < 0 || offset > transfer->bodySize) {
    return CURL_SEEKFUNC_CANTSEEK;
  }
  if (transfer->bodyOffset >= transfer->bodySize && transfer->bodySize > 0) {
    long status = 0;
    libcurl().curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 407 && status != 401) return CURL_SEEKFUNC_CANTSEEK;
  }
  transfer->bodyOffset = offset;
  return CURL_SEEKFUNC_OK;
}

// Every connection closes abortively (SO_LINGER with a zero time): what still waits in its send
// buffer is discarded, never sent after the exchange was given up (a cancel, a time-out) or after
// the process was killed, whose sockets the kernel closes. A service would otherwise get the rest
// of a body tens of seconds later and act on it. A normal close loses nothing: an exchange that
// completed has read its whole reply, which came after the whole request.
int onNewSocket(void *user, curl_socket_t socket, curlsocktype purpose) {
  if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKOPT_OK;
  auto *transfer = static_cast<Transfer *>(user);
  transfer->sockets.opened(socket);
  transfer->socket = socket;
  return setAbortiveClose(socket, true) ? CURL_SOCKOPT_OK : CURL_SOCKOPT_ERROR;
}

// Every connection keeps this from the exchange that opened it, so its socket is forgotten as it
// closes, also when a later exchange or the multi handle's cleanup closes it.
int onCloseSocket(void *sockets, curl_socket_t socket) {
  return static_cast<ConnectionSockets *>(sockets)->close(socket);
}

size_t writeReply(char *data, size_t size, size_t count, void *user) {
  auto *transfer = static_cast<Transfer *>(user);
  const auto bytes = static_cast<qsizetype>(size * count);
  if (transfer->replyBytes + bytes > transfer->request.maxReplyBytes) {
    transfer->tooLarge = true;
    return 0;  // ends the transfer
  }
  transfer->replyBytes += bytes;
  if (transfer->request.replySink) {
    if (!transfer->request.replySink(QByteArrayView(data, bytes))) {
      transfer->sinkRefused = true;
      return 0;
    }
  } else {
    transfer->result.reply.append(data, bytes);
  }
  return size * count;
}

// The transfer's socket while it is open.
curl_socket_t openSocket(const Transfer &transfer) {
  return transfer.sockets.holds(transfer.socket) ? transfer.socket : CURL_SOCKET_BAD;
}

// The kernel's account of the transfer's connection; nothing without one, or from a kernel that
// does not give the counters used here.
std::optional<tcp_info> connectionInfo(const Transfer &transfer) {
  const curl_socket_t socket = openSocket(transfer);
  if (socket == CURL_SOCKET_BAD) return std::nullopt;
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
      length < offsetof(tcp_info, tcpi_notsent_bytes) + sizeof info.tcpi_notsent_bytes) {
    return std::nullopt;
  }
  return info;
}

// Whether the connection moved bytes the application counters cannot see: the peer acknowledging
// what sits in the socket's send buffer (megabytes on a fast link) or TLS records arriving.
bool connectionMoved(Transfer &transfer) {
  const std::optional<tcp_info> info = connectionInfo(transfer);
  if (!info) return false;
  const bool moved = info->tcpi_bytes_acked != transfer.lastAcked ||
                     info->tcpi_bytes_received != transfer.lastBytesIn;
  transfer.lastAcked = info->tcpi_bytes_acked;
  transfer.lastBytesIn = info->tcpi_bytes_received;
  return moved;
}

// The request is about to go out on its connection, a new one or one kept from an exchange
// before: the kernel's counters of that socket are the transfer's from now on.
int onRequestStart(void *user, char *peerIp, char *localIp, int peerPort, int localPort) {
  auto *transfer = static_cast<Transfer *>(user);
  transfer->socket = transfer->sockets.find(peerIp, peerPort, localIp, localPort);
  (void)connectionMoved(*transfer);  // what the connection moved before is not this exchange's
  return CURL_PREREQFUNC_OK;
}

// Bytes of the body the service has received: what libcurl handed to the socket less what still
// waits in it unacknowledged (a slow reader leaves megabytes there). Over TLS the waiting bytes
// include the records' own, so the figure errs low, never high.
qint64 bodyReceived(const Transfer &transfer, curl_off_t uploaded) {
  const std::optional<std::int64_t> waiting = bytesAwaitingPeer(openSocket(transfer));
  if (!waiting) return static_cast<qint64>(uploaded);
  return std::max<qint64>(0, static_cast<qint64>(uploaded) - *waiting);
}

// Ends the transfer from the progress callback. A body whose end libcurl has not written yet, or
// the kernel has not sent yet, never reaches the service whole: the close that follows discards
// it. Bytes already on the wire may still arrive, so a body that left whole may have been taken.
int giveUp(Transfer &transfer, curl_off_t uploaded, bool Transfer::*reason) {
  transfer.*reason = true;
  if (transfer.bodySize > 0) {
    const std::optional<tcp_info> info = connectionInfo(transfer);
    transfer.tailHeldBack =
        uploaded < transfer.bodySize || (info && info->tcpi_notsent_bytes > 0);
  }
  return 1;
}

// The stall time-out is a time without progress in either direction: a large body that keeps
// moving is not cut off by it, even while the last of it waits in the socket's send buffer for the
// peer to take it. The whole exchange is bounded by the deadline instead, so a peer that trickles
// a byte now and then cannot hold the thread for ever.
int onProgress(void *user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto *transfer = static_cast<Transfer *>(user);
  const Request &request = transfer->request;
  if (request.stop.stop_requested()) return giveUp(*transfer, uploaded, &Transfer::cancelled);
  const Clock::time_point now = Clock::now();
  if (now >= transfer->deadline) return giveUp(*transfer, uploaded, &Transfer::timedOut);
  const bool counted = downloaded != transfer->lastDown || uploaded != transfer->lastUp;
  if (connectionMoved(*transfer) || counted) {
    transfer->lastMoved = now;
    transfer->lastDown = downloaded;
  } else if (now - transfer->lastMoved > std::chrono::seconds(request.timeOutSeconds)) {
    return giveUp(*transfer, uploaded, &Transfer::timedOut);
  }
  transfer->lastUp = uploaded;
  if (request.progress && transfer->bodySize > 0) {
    const qint64 received = bodyReceived(*transfer, uploaded);
    if (received != transfer->lastReceived ||
        now - transfer->lastProgressCall >= kProgressInterval) {
      transfer->lastProgressCall = now;
      transfer->lastReceived = received;
      if (!request.progress(received, transfer->bodySize)) {
        return giveUp(*transfer, uploaded, &Transfer::cancelled);
      }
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

void appendHeader(std::unique_ptr<curl_slist, CurlSlistFree> &headers, const QByteArray &header) {
  headers.reset(libcurl().curl_slist_append(headers.release(), header.constData()));
}

void configure(const Request &request, Transfer &transfer,
               const std::optional<RESTProxyCredentials> &proxyLogin, unsigned long proxySchemes,
               std::unique_ptr<curl_slist, CurlSlistFree> &headers) {
  const CurlLibrary &curl = libcurl();
  CURL *handle = transfer.handle;
  const char *schemes = request.httpsOnly ? "https" : "http,https";
  curl.curl_easy_setopt(handle, CURLOPT_URL, request.url.constData());
  curl.curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl.curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, schemes);
  curl.curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl.curl_easy_setopt(handle, CURLOPT_USERAGENT, "Vesk/" VESK_VERSION);
  curl.curl_easy_setopt(handle, CURLOPT_TCP_KEEPALIVE, 1L);
  curl.curl_easy_setopt(
      handle, CURLOPT_CONNECTTIMEOUT,
      static_cast<long>(request.connectTimeOutSeconds.value_or(request.timeOutSeconds)));
  if (request.maxRedirects > 0) {
    curl.curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl.curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
    curl.curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, schemes);
  }
  curl.curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl.curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl.curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
  curl.curl_easy_setopt(handle, CURLOPT_SOCKOPTFUNCTION, onNewSocket);
  curl.curl_easy_setopt(handle, CURLOPT_SOCKOPTDATA, &transfer);
  curl.curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, onCloseSocket);
  curl.curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, &transfer.sockets);
  curl.curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, onRequestStart);
  curl.curl_easy_setopt(handle, CURLOPT_PREREQDATA, &transfer);
  curl.curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeReply);
  curl.curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  // A reply that announces its length is refused before any of it is read.
  curl.curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                        static_cast<curl_off_t>(request.maxReplyBytes));
  // Certificates and host names are always checked.
  curl.curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl.curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.caCertificatesFile.isEmpty()) {
    curl.curl_easy_setopt(handle, CURLOPT_CAINFO,
                          request.caCertificatesFile.toLocal8Bit().constData());
  }
  if (request.httpProxy) {
    curl.curl_easy_setopt(handle, CURLOPT_PROXY, request.httpProxy->toUtf8().constData());
  }
  // Any scheme makes libcurl ask without the login first and send it after the refusal; the one
  // scheme the proxy asked for before (Basic) sends it with the first request.
  curl.curl_easy_setopt(handle, CURLOPT_PROXYAUTH,
                        static_cast<long>(proxyLogin && proxySchemes != 0 ? proxySchemes : CURLAUTH_ANY));
  if (proxyLogin) {
    const QString user = proxyLogin->domain.isEmpty()
                             ? proxyLogin->user
                             : proxyLogin->domain + QLatin1Char('\\') + proxyLogin->user;
    curl.curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, user.toUtf8().constData());
    curl.curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, proxyLogin->password.toUtf8().constData());
  }
  // A 100-continue round trip per exchange would only slow every body down: the services answer a
  // refusal after the body anyway.
  appendHeader(headers, "Expect:");
  for (const QByteArray &header : request.headers) appendHeader(headers, header);
  switch (request.method) {
    case Method::Get:
      curl.curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
      break;
    case Method::Delete:
      curl.curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "DELETE");
      break;
    case Method::Post:
      curl.curl_easy_setopt(handle, CURLOPT_POST, 1L);
      curl.curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                            static_cast<curl_off_t>(transfer.bodySize));
      appendHeader(headers, "Content-Type: " + (request.plainBody ? request.plainBody->contentType
                                                                  : request.body->mimeType()));
      curl.curl_easy_setopt(handle, CURLOPT_READFUNCTION, readBody);
      curl.curl_easy_setopt(handle, CURLOPT_READDATA, &transfer);
      curl.curl_easy_setopt(handle, CURLOPT_SEEKFUNCTION, seekBody);
      curl.curl_easy_setopt(handle, CURLOPT_SEEKDATA, &transfer);
      curl.curl_easy_setopt(handle, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
      break;
  }
  curl.curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
}

Outcome outcomeOf(const Transfer &transfer, CURLcode code, long httpStatus) {
  if (code == CURLE_OK || httpStatus == 407) return Outcome::Completed;
  if (transfer.cancelled) return Outcome::Cancelled;
  if (transfer.timedOut || code == CURLE_OPERATION_TIMEDOUT) return Outcome::TimedOut;
  if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return Outcome::TooLarge;
  if (isCertificateFailure(code)) return Outcome::SSLFailed;
  return Outcome::Failed;
}

}  // namespace

Attempt transfer(const Request &request, Clock::time_point deadline,
                 const std::optional<RESTProxyCredentials> &proxyLogin, unsigned long proxySchemes) {
  Attempt end;
  Result &result = end.result;
  if (const auto loaded = CurlLibrary::load(); !loaded) {
    result.failure = loaded.error().text;
    return end;
  }
  ThreadHandles &handles = threadHandles();
  CURL *handle = handles.easy.get();
  if (request.stop.stop_requested()) {
    result.outcome = Outcome::Cancelled;
    return end;
  }
  if (Clock::now() >= deadline) {
    result.outcome = Outcome::TimedOut;
    return end;
  }
  const bool post = request.method == Method::Post;
  if (handle == nullptr || handles.multi == nullptr ||
      (post && request.body == nullptr && !request.plainBody)) {
    result.failure = QStringLiteral("no HTTP handle or no body");
    return end;
  }
  libcurl().curl_easy_reset(handle);  // keeps the thread's open connections
  Transfer transfer{handle, request, deadline, result, handles.sockets};
  if (post) {
    transfer.bodySize = request.plainBody ? request.plainBody->bytes.size() : request.body->size();
  }
  std::unique_ptr<curl_slist, CurlSlistFree> headers;
  configure(request, transfer, proxyLogin, proxySchemes, headers);
  char errorText[CURL_ERROR_SIZE] = {};
  libcurl().curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);

  const CURLcode code = runOnMulti(handles.multi.get(), handle, kWaitSlice, request.stop);

  long status = 0;
  long connectStatus = 0;
  long proxyAuthSchemes = 0;
  curl_off_t uploaded = 0;
  const char *contentType = nullptr;
  const char *effectiveUrl = nullptr;
  libcurl().curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  libcurl().curl_easy_getinfo(handle, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
  libcurl().curl_easy_getinfo(handle, CURLINFO_PROXYAUTH_AVAIL, &proxyAuthSchemes);
  libcurl().curl_easy_getinfo(handle, CURLINFO_SIZE_UPLOAD_T, &uploaded);
  libcurl().curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &contentType);
  libcurl().curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effectiveUrl);
  libcurl().curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
  libcurl().curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);

  result.httpStatus = connectStatus == 407 ? 407 : status;
  result.contentType = contentType ? QString::fromLatin1(contentType) : QString();
  result.finalUrl = effectiveUrl ? QByteArray(effectiveUrl) : request.url;
  result.bodyFullySent =
      post && !transfer.tailHeldBack &&
      (transfer.bodyHandedOver || (transfer.bodySize > 0 && uploaded >= transfer.bodySize));
  end.proxyNeedsDomain = (proxyAuthSchemes & CURLAUTH_NTLM) != 0;
  end.proxySchemes = static_cast<unsigned long>(proxyAuthSchemes);
  if (transfer.bodyUnreadable) {
    result.failure = QStringLiteral("the request body could not be read");
  } else if (transfer.sinkRefused) {
    result.failure = QStringLiteral("the reply could not be stored");
  } else {
    result.failure =
        QString::fromUtf8(errorText[0] ? errorText : libcurl().curl_easy_strerror(code));
  }
  result.outcome = outcomeOf(transfer, code, result.httpStatus);
  if (result.outcome != Outcome::Completed) result.reply.clear();
  return end;
}

}  // namespace vesk::HttpExchange
