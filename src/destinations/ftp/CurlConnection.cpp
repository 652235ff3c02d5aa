#include "destinations/ftp/CurlConnection.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "log/HVLog.h"
#include "net/ConnectionSockets.h"
#include "net/CurlLibrary.h"
#include "net/CurlMultiRun.h"
#include "net/SocketLinger.h"
#include "platform/GuardedFileRead.h"

namespace vesk {

namespace {

// The longest wait for a socket before libcurl is run again. libcurl 7.88 opens an FTP data
// connection only on its next run after the server's passive-mode answer, and sets nothing to
// wake that run when the answer came at once: without a bound it waited a second per upload.
constexpr auto kWaitSlice = std::chrono::milliseconds(10);

struct CurlUrlDeleter {
  void operator()(CURLU *url) const { libcurl().curl_url_cleanup(url); }
};
struct CurlTextDeleter {
  void operator()(char *text) const { libcurl().curl_free(text); }
};
struct FileCloser {
  void operator()(FILE *file) const { fclose(file); }
};

size_t discardData(char *, size_t size, size_t count, void *) { return size * count; }

bool hasControlCharacter(const QString &text) {
  for (const QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
  return false;
}

// Text between double quotes for a command of libcurl's SFTP quoting: `"` and `\` escaped.
QString quotedForSftp(const QString &path) {
  QString quoted = path;
  quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
  return u'"' + quoted + u'"';
}

}  // namespace

struct CurlConnection::Handle {
  // The open sockets; goes last, as the multi's cleanup closes its connections through it.
  ConnectionSockets sockets;
  // Keeps the connection between the operations.
  std::unique_ptr<CURLM, CurlMultiCleanup> multi;
  std::unique_ptr<CURL, CurlEasyCleanup> curl;  // goes before the multi
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

bool CurlConnection::isValidRemoteName(const QString &name) {
  return !name.isEmpty() && name != u'.' && name != QLatin1String("..") && !name.contains(u'/') &&
         !hasControlCharacter(name);
}

CurlConnection::Result CurlConnection::resultForCurlCode(int code) {
  switch (code) {
    case CURLE_OK:
      return Result::OK;
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_FTP_PORT_FAILED:
      return Result::CouldNotConnect;
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_LOGIN_DENIED:
      return Result::LoginDenied;
    // A key check that failed is never a refused password: asking for one would send it to a
    // server nobody vouched for.
    case CURLE_PEER_FAILED_VERIFICATION:
      return Result::HostKeyChanged;
    case CURLE_OPERATION_TIMEDOUT:
      return Result::TimedOut;
    case CURLE_READ_ERROR:
      return Result::LocalFileError;
    case CURLE_QUOTE_ERROR:
    case CURLE_REMOTE_FILE_NOT_FOUND:
      return Result::NotFound;
    case CURLE_REMOTE_FILE_EXISTS:
      return Result::RemoteFileExists;
    case CURLE_ABORTED_BY_CALLBACK:
      return Result::Cancelled;
    default:
      return Result::Failed;
  }
}

CurlConnection::CurlConnection(const CurlConnectionSettings &settings, StopCheck stop)
    : mSettings(settings), mStop(std::move(stop)), mHandle(std::make_unique<Handle>()) {
  // A host typed with folders after it ("example.com/pub") opens those folders first.
  QStringList hostParts = mSettings.host.trimmed().split(u'/');
  mSettings.host = hostParts.takeFirst();
  for (const QStringList &parts : {hostParts, mSettings.folder.split(u'/')})
    for (const QString &segment : parts)
      if (!segment.isEmpty()) mFolderSegments.append(segment);
  // An FTP folder typed with a leading "/" starts at the server's root, not the login folder.
  mAbsoluteFtpFolder = mSettings.protocol == CurlConnectionSettings::Protocol::FTP &&
                       hostParts.isEmpty() && mSettings.folder.startsWith(u'/');
  mFolderURL = urlFor();
}

CurlConnection::~CurlConnection() = default;

QString CurlConnection::urlFor(const QString &name) const {
  if (mSettings.host.isEmpty() || hasControlCharacter(mSettings.host) ||
      mSettings.host.contains(u' ') || (!name.isEmpty() && !isValidRemoteName(name)))
    return {};
  // curl changes into "%2F..." as an absolute folder.
  QString path = mAbsoluteFtpFolder && mFolderSegments.isEmpty() ? QStringLiteral("/%2F/")
                                                                 : QStringLiteral("/");
  for (qsizetype i = 0; i < mFolderSegments.size(); ++i) {
    const QString &segment = mFolderSegments[i];
    if (hasControlCharacter(segment) || segment == QLatin1String("..")) return {};
    const QString first = mAbsoluteFtpFolder && i == 0 ? QStringLiteral("/") : QString();
    path += QString::fromLatin1(QUrl::toPercentEncoding(first + segment)) + u'/';
  }
  if (!name.isEmpty()) path += QString::fromLatin1(QUrl::toPercentEncoding(name));

  std::unique_ptr<CURLU, CurlUrlDeleter> url(libcurl().curl_url());
  if (!url) return {};
  QString host = mSettings.host;
  if (host.contains(u':') && !host.startsWith(u'[')) host = u'[' + host + u']';
  const bool sftp = mSettings.protocol == CurlConnectionSettings::Protocol::SFTP;
  if (libcurl().curl_url_set(url.get(), CURLUPART_SCHEME, sftp ? "sftp" : "ftp", 0) != CURLUE_OK ||
      libcurl().curl_url_set(url.get(), CURLUPART_HOST, host.toUtf8().constData(), 0) !=
          CURLUE_OK ||
      libcurl().curl_url_set(url.get(), CURLUPART_PORT,
                             QByteArray::number(mSettings.port).constData(), 0) != CURLUE_OK ||
      libcurl().curl_url_set(url.get(), CURLUPART_PATH, path.toLatin1().constData(), 0) !=
          CURLUE_OK)
    return {};
  char *text = nullptr;
  if (libcurl().curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return {};
  const std::unique_ptr<char, CurlTextDeleter> owned(text);
  return QString::fromUtf8(text);
}

QString CurlConnection::remotePathFor(const QString &name) const {
  QString path = QStringLiteral("/");
  for (const QString &segment : mFolderSegments) path += segment + u'/';
  return path + name;
}

std::unique_ptr<CurlConnection> CurlConnection::open(const CurlConnectionSettings &settings,
                                                     Result *result, StopCheck stop) {
  Result ignored;
  Result &outcome = result ? *result : ignored;
  if (const auto loaded = CurlLibrary::load(); !loaded) {
    HVLogWithPrefix(LogCategory::Sharing, "FTP: %s", qPrintable(loaded.error().text));
    outcome = Result::Failed;
    return nullptr;
  }
  std::unique_ptr<CurlConnection> connection(new CurlConnection(settings, std::move(stop)));
  if (connection->mFolderURL.isEmpty() || settings.port == 0 || settings.port > 65535) {
    outcome = Result::CouldNotConnect;
    return nullptr;
  }
  connection->mHandle->multi.reset(libcurl().curl_multi_init());
  connection->mHandle->curl.reset(libcurl().curl_easy_init());
  CURL *curl = connection->mHandle->curl.get();
  if (!curl || !connection->mHandle->multi) {
    outcome = Result::Failed;
    return nullptr;
  }
  const bool sftp = settings.protocol == CurlConnectionSettings::Protocol::SFTP;
  // Name and password as they are: a ":" in either stays part of it.
  libcurl().curl_easy_setopt(curl, CURLOPT_USERNAME, settings.userName.toUtf8().constData());
  libcurl().curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.password.toUtf8().constData());
  libcurl().curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, sftp ? "sftp" : "ftp");
  libcurl().curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  libcurl().curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(settings.connectTimeout.count()));
  libcurl().curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                             long(settings.responseTimeout.count()));
  libcurl().curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  libcurl().curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(settings.stallTimeout.count()));
  libcurl().curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  libcurl().curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CurlConnection::progressCallback);
  libcurl().curl_easy_setopt(curl, CURLOPT_XFERINFODATA, connection.get());
  libcurl().curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discardData);
  libcurl().curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, connection->mHandle->errorBuffer);
  libcurl().curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, kUploadChunkBytes);
  libcurl().curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, &CurlConnection::openedSocket);
  libcurl().curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, connection.get());
  libcurl().curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &CurlConnection::closeSocket);
  libcurl().curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, connection.get());
  if (sftp) {
    // Passwords only (never a key file found in the home folder), and only to a server whose key
    // the user trusts.
    libcurl().curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES,
                               long(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
    libcurl().curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYFUNCTION, &CurlConnection::hostKeyCallback);
    libcurl().curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYDATA, connection.get());
  }
  // Logging in and proving the folder: FTP changes into it. SFTP has no change of folder: the
  // folder's attributes are asked for (libcurl's file time of the folder URL), one request however
  // many files it holds, where its listing took one per batch of names (a quarter of a second for
  // a folder of 3,000 captures on loopback). A missing folder has no time.
  if (sftp) libcurl().curl_easy_setopt(curl, CURLOPT_FILETIME, 1L);
  outcome = connection->perform(connection->mFolderURL, true);
  if (sftp) {
    curl_off_t modified = -1;
    libcurl().curl_easy_getinfo(curl, CURLINFO_FILETIME_T, &modified);
    libcurl().curl_easy_setopt(curl, CURLOPT_FILETIME, 0L);
    if (outcome == Result::OK && modified < 0) outcome = Result::NotFound;
  }
  if (outcome != Result::OK) return nullptr;
  return connection;
}

CurlConnection::Result CurlConnection::perform(const QString &url, bool nobody) {
  CURL *curl = mHandle->curl.get();
  mHandle->errorBuffer[0] = '\0';
  mHostKeyVerdict = Result::OK;
  libcurl().curl_easy_setopt(curl, CURLOPT_URL, url.toUtf8().constData());
  libcurl().curl_easy_setopt(curl, CURLOPT_NOBODY, nobody ? 1L : 0L);
  const CURLcode code = runOnMulti(mHandle->multi.get(), curl, kWaitSlice);
  libcurl().curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
  Result result = resultForCurlCode(code);
  if (code == CURLE_PEER_FAILED_VERIFICATION && mHostKeyVerdict != Result::OK)
    result = mHostKeyVerdict;
  if (code == CURLE_ABORTED_BY_CALLBACK && mUploadUnreadable) result = Result::LocalFileError;
  if (code == CURLE_ABORTED_BY_CALLBACK && mStalled) result = Result::TimedOut;
  if (code != CURLE_OK && code != CURLE_REMOTE_FILE_NOT_FOUND) {
    HVLogWithPrefix(
        LogCategory::Sharing, "FTP: %s: curl %d %s", qPrintable(url), int(code),
        mHandle->errorBuffer[0] ? mHandle->errorBuffer : libcurl().curl_easy_strerror(code));
  }
  return result;
}

CurlConnection::Result CurlConnection::remoteNameExists(const QString &name) {
  const QString url = urlFor(name);
  if (url.isEmpty()) return Result::NotFound;
  return perform(url, true);
}

CurlConnection::Result CurlConnection::uploadLocalFilePath(const QString &localPath,
                                                           const QString &remoteName) {
  const QString url = urlFor(remoteName);
  if (url.isEmpty()) return Result::NotFound;
  auto opened = GuardedFileRead::openRegular(localPath);
  if (!opened) return Result::LocalFileError;
  const std::unique_ptr<FILE, FileCloser> file(fdopen(opened->get(), "rb"));
  if (!file) return Result::LocalFileError;
  opened->release();
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
    return Result::LocalFileError;

  if (const Result exists = remoteNameExists(remoteName); exists != Result::NotFound)
    return exists == Result::OK ? Result::RemoteFileExists : exists;

  const QString partial = partialNameFor(remoteName);
  CURL *curl = mHandle->curl.get();
  libcurl().curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  libcurl().curl_easy_setopt(curl, CURLOPT_READFUNCTION, &CurlConnection::readUpload);
  libcurl().curl_easy_setopt(curl, CURLOPT_READDATA, this);
  // libcurl ends an upload of a known size without asking for its end, which FTP needs to hold
  // back (readUpload()); the size is checked there instead.
  if (mSettings.protocol == CurlConnectionSettings::Protocol::SFTP)
    libcurl().curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(info.st_size));
  mUploading = true;
  mUploadFile = file.get();
  mUploadSize = qint64(info.st_size);
  mUploadRead = 0;
  mUploadUnreadable = false;
  mDataSocket = -1;
  mEndHeld = false;
  mStalled = false;
  Result result = perform(urlFor(partial), false);
  mUploading = false;
  mUploadFile = nullptr;
  mEndHeld = false;
  mStalled = false;
  libcurl().curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(-1));
  libcurl().curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
  libcurl().curl_easy_setopt(curl, CURLOPT_READFUNCTION, nullptr);
  libcurl().curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
  if (result == Result::OK) {
    result = renameRemoteFile(partial, remoteName);
    if (result == Result::OK) return result;
  }
  return settleUpload(partial, remoteName, qint64(info.st_size), result);
}

CurlConnection::Result CurlConnection::settleUpload(const QString &partial, const QString &name,
                                                    qint64 size, Result failure) {
  // The clean-up runs even when the user cancelled: the cancel is what it serves then.
  const StopCheck stop = std::exchange(mStop, {});
  const bool cancelled = failure == Result::Cancelled || (stop && stop());
  Result outcome = cancelled ? Result::Cancelled : failure;
  if (!cancelled) {
    const auto hasWholeFile = [&](const QString &file) {
      const auto found = remoteFileSize(file);
      return found && *found == size;
    };
    // A rename whose answer was lost, or a transfer whose end was: the file is there whole.
    if (remoteNameExists(partial) == Result::NotFound && hasWholeFile(name)) {
      outcome = Result::OK;
    } else if (hasWholeFile(partial) && renameRemoteFile(partial, name) == Result::OK) {
      outcome = Result::OK;
    }
    if (outcome == Result::OK)
      HVLogWithPrefix(LogCategory::Sharing, "FTP: %s arrived whole although its answer was lost",
                      qPrintable(name));
  }
  if (outcome != Result::OK && remoteNameExists(partial) == Result::OK &&
      deleteRemoteFilename(partial) != Result::OK)
    HVLogWithPrefix(LogCategory::Sharing | LogCategory::Error,
                    "FTP: the partial upload %s could not be removed", qPrintable(partial));
  mStop = stop;
  return outcome;
}

QString CurlConnection::partialNameFor(const QString &name) {
  return u'.' + name + QStringLiteral(".part");
}

std::expected<qint64, CurlConnection::Result> CurlConnection::remoteFileSize(const QString &name) {
  const QString url = urlFor(name);
  if (url.isEmpty()) return std::unexpected(Result::NotFound);
  if (const Result found = perform(url, true); found != Result::OK) return std::unexpected(found);
  curl_off_t size = -1;
  libcurl().curl_easy_getinfo(mHandle->curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
  if (size < 0) return std::unexpected(Result::Failed);
  return qint64(size);
}

CurlConnection::Result CurlConnection::renameRemoteFile(const QString &from, const QString &to) {
  if (!isValidRemoteName(from) || !isValidRemoteName(to)) return Result::NotFound;
  if (mSettings.protocol == CurlConnectionSettings::Protocol::SFTP)
    return runCommands({QStringLiteral("rename ") + quotedForSftp(remotePathFor(from)) + u' ' +
                        quotedForSftp(remotePathFor(to))});
  return runCommands({QStringLiteral("RNFR ") + from, QStringLiteral("RNTO ") + to});
}

CurlConnection::Result CurlConnection::deleteRemoteFilename(const QString &name) {
  if (!isValidRemoteName(name)) return Result::NotFound;
  // FTP deletes in the folder the connection changed into; SFTP names the file from the root,
  // exactly as the upload's URL did (an SFTP server's working folder is its own choice).
  if (mSettings.protocol == CurlConnectionSettings::Protocol::SFTP)
    return runCommands({QStringLiteral("rm ") + quotedForSftp(remotePathFor(name))});
  return runCommands({QStringLiteral("DELE ") + name});
}

CurlConnection::Result CurlConnection::runCommands(const QStringList &commands) {
  std::unique_ptr<curl_slist, CurlSlistFree> list;
  for (const QString &command : commands) {
    curl_slist *longer = libcurl().curl_slist_append(list.get(), command.toUtf8().constData());
    if (!longer) return Result::Failed;
    (void)list.release();
    list.reset(longer);
  }
  const bool sftp = mSettings.protocol == CurlConnectionSettings::Protocol::SFTP;
  CURL *curl = mHandle->curl.get();
  const CURLoption option = sftp ? CURLOPT_QUOTE : CURLOPT_POSTQUOTE;
  libcurl().curl_easy_setopt(curl, option, list.get());
  const Result result = perform(mFolderURL, true);
  libcurl().curl_easy_setopt(curl, option, nullptr);
  return result;
}

int CurlConnection::progressCallback(void *data, long long, long long, long long,
                                     long long ulNow) {
  auto *self = static_cast<CurlConnection *>(data);
  if (self->mStop && self->mStop()) return 1;
  if (self->mEndHeld && !self->watchHeldEnd()) return 1;
  if (self->mUploading && ulNow > 0 && self->mDelegate)
    self->mDelegate->connectionDidUploadByteCount(
        *self, self->uploadReceived(std::uint64_t(ulNow)), std::uint64_t(self->mUploadSize));
  return 0;
}

std::uint64_t CurlConnection::uploadReceived(std::uint64_t sent) const {
  // SFTP counts only what the server acknowledged writing (libssh2's writes return that).
  if (mDataSocket < 0 || !mHandle->sockets.holds(mDataSocket)) return sent;
  const std::int64_t awaiting = bytesAwaitingPeer(mDataSocket).value_or(0);
  return sent - std::min<std::uint64_t>(sent, std::uint64_t(awaiting));
}

size_t CurlConnection::readUpload(char *buffer, size_t size, size_t count, void *data) {
  auto *self = static_cast<CurlConnection *>(data);
  // Never more than the size the upload started with: a file still growing is cut there.
  const auto wanted = std::min<qint64>(qint64(size * count), self->mUploadSize - self->mUploadRead);
  const size_t read = wanted > 0 ? fread(buffer, 1, size_t(wanted), self->mUploadFile) : 0;
  self->mUploadRead += qint64(read);
  if (read > 0) return read;
  if (self->mUploadRead < self->mUploadSize) {  // a read error, or a file cut short meanwhile
    self->mUploadUnreadable = true;
    return CURL_READFUNC_ABORT;
  }
  if (self->dataAwaitingServer() == 0) return 0;
  self->mEndHeld = true;
  self->mLastAwaiting = -1;
  self->mLastAcknowledged = std::chrono::steady_clock::now();
  return CURL_READFUNC_PAUSE;
}

bool CurlConnection::watchHeldEnd() {
  // libcurl's own stall bound sleeps while a transfer is paused: this one counts instead.
  const auto now = std::chrono::steady_clock::now();
  const std::int64_t awaiting = dataAwaitingServer();
  if (awaiting == 0) {
    mEndHeld = false;  // readUpload() ends the file on its next call
    libcurl().curl_easy_pause(mHandle->curl.get(), CURLPAUSE_CONT);
    return true;
  }
  if (awaiting != mLastAwaiting) {
    mLastAwaiting = awaiting;
    mLastAcknowledged = now;
  } else if (now - mLastAcknowledged > mSettings.stallTimeout) {
    mStalled = true;
    return false;
  }
  return true;
}

std::int64_t CurlConnection::dataAwaitingServer() const {
  if (mDataSocket < 0 || !mHandle->sockets.holds(mDataSocket)) return 0;
  // A connection the server reset or closed takes nothing more, and its count stays as it was:
  // libcurl goes on to find the failure itself.
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(mDataSocket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
      (info.tcpi_state != TCP_ESTABLISHED && info.tcpi_state != TCP_CLOSE_WAIT))
    return 0;
  return bytesAwaitingPeer(mDataSocket).value_or(0);
}

int CurlConnection::openedSocket(void *data, curl_socket_t socket, curlsocktype) {
  auto *self = static_cast<CurlConnection *>(data);
  self->mHandle->sockets.opened(socket);
  // FTP opens its data connection for the upload (a control connection opened again comes first).
  if (self->mUploading && self->mSettings.protocol == CurlConnectionSettings::Protocol::FTP)
    self->mDataSocket = socket;
  // Every socket closes abortively unless closeSocket() says otherwise: what waits in its send
  // buffer is discarded, never sent after a cancel or after the process was killed.
  return setAbortiveClose(socket, true) ? CURL_SOCKOPT_OK : CURL_SOCKOPT_ERROR;
}

int CurlConnection::closeSocket(void *data, curl_socket_t socket) {  // libcurl's close callback
  auto *self = static_cast<CurlConnection *>(data);
  // FTP ends a file by closing its data connection: an upload that handed over every byte and
  // was neither stopped nor given up closes gracefully, so that the rest still goes.
  curl_off_t sent = 0;
  if (self->mUploading && !self->mStalled && !(self->mStop && self->mStop()) &&
      libcurl().curl_easy_getinfo(self->mHandle->curl.get(), CURLINFO_SIZE_UPLOAD_T, &sent) ==
          CURLE_OK &&
      sent >= self->mUploadSize) {
    setAbortiveClose(socket, false);
  }
  return self->mHandle->sockets.close(socket);
}

int CurlConnection::hostKeyCallback(void *data, int, const char *key, size_t keyLength) {
  auto *self = static_cast<CurlConnection *>(data);
  const QByteArray blob(key, qsizetype(keyLength));
  KnownHosts knownHosts(self->mSettings.knownHostsPath);
  const QString &host = self->mSettings.host;
  const unsigned port = self->mSettings.port;
  switch (knownHosts.check(host, port, blob)) {
    case KnownHosts::Match::Known:
      return CURLKHMATCH_OK;
    case KnownHosts::Match::Changed:
      HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                      "SFTP: the host key of %s changed; not connecting",
                      qPrintable(KnownHosts::hostPattern(host, port)));
      self->mHostKeyVerdict = Result::HostKeyChanged;
      return CURLKHMATCH_MISMATCH;
    case KnownHosts::Match::Unknown:
      break;
  }
  const auto &prompt = self->mSettings.hostKeyPrompt;
  if (prompt && prompt(KnownHosts::describe(host, port, blob))) {
    if (auto added = knownHosts.add(host, port, blob); !added)
      HVLogWithPrefix(LogCategory::Error, "SFTP: %s", qPrintable(added.error().text));
    return CURLKHMATCH_OK;
  }
  self->mHostKeyVerdict = Result::HostKeyNotTrusted;
  return CURLKHMATCH_MISMATCH;
}

}  // namespace vesk
