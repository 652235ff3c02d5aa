#pragma once

#include <curl/curl.h>

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <functional>
#include <memory>

#include "destinations/ftp/KnownHosts.h"

namespace vesk {

class CurlConnection;

// The outcome of every operation of a connection. 0 to 8 are the values stored callers rely on;
// the host-key outcomes are kept apart from a refused password so that they never ask for one.
enum class CurlConnectionResult : int {
  OK = 0,
  CouldNotConnect = 1,   // host not reached or bad address
  LoginDenied = 2,       // user name or password refused
  TimedOut = 3,          // the server did not answer in time, or the transfer stalled
  LocalFileError = 4,    // the local file cannot be read, or is a folder
  NotFound = 5,          // remote file or folder missing, a command failed, or no URL could be made
  RemoteFileExists = 6,  // the remote name is already taken
  Cancelled = 7,         // the operation was cancelled
  Failed = 8,            // anything else
  HostKeyChanged = 9,    // the SFTP server's key is not the one recorded for it
  HostKeyNotTrusted = 10,  // the SFTP server's key is new and the user did not trust it
};

// Told of an upload's progress, on the uploading thread.
class CurlConnectionDelegate {
 public:
  virtual ~CurlConnectionDelegate() = default;
  virtual void connectionDidUploadByteCount(CurlConnection &connection, std::uint64_t bytesSent,
                                            std::uint64_t totalBytes) = 0;
};

// Where and how to connect.
struct CurlConnectionSettings {
  enum class Protocol { FTP, SFTP };
  Protocol protocol = Protocol::FTP;
  // The server; may carry folders after a slash ("example.com/pub"), which come before `folder`.
  QString host;
  unsigned port = 21;
  // The remote folder, "/"-separated: for FTP below the login folder, for SFTP from the root.
  QString folder;
  QString userName;
  QString password;
  // Bounds of every operation: reaching the server, each answer of the server, and a transfer
  // that moves no byte.
  std::chrono::seconds connectTimeout{15};
  std::chrono::seconds responseTimeout{15};
  std::chrono::seconds stallTimeout{30};
  // SFTP: the known hosts and who decides on a key seen for the first time (nothing: refused).
  QString knownHostsPath = KnownHosts::defaultPath();
  KnownHosts::Prompt hostKeyPrompt;
};

// One connection with an FTP or SFTP server on one libcurl easy handle, positioned on a folder.
// Every operation blocks the calling thread until the server answered or a bound ran out; a
// connection belongs to the thread that opened it. Only the stop check may be read from elsewhere:
// it is asked at every progress call of every operation, so a cancel also ends a login, a connect
// or a name check.
class CurlConnection {
 public:
  using Result = CurlConnectionResult;
  // True when the running operation should end (with Result::Cancelled); any thread.
  using StopCheck = std::function<bool()>;
  // What an upload reads from the file at a time. An SFTP upload has no more than this on its way
  // before it waits for the server's answers, so libcurl's default of 64 KB leaves the link idle
  // much of the time. Five of libssh2's 30,000-byte writes: whole packets (64 KB ends in a small
  // one), and well under the 256 KB beyond which the loopback test server (asyncssh) copies its
  // input over and over and takes two to three times as long.
  static constexpr long kUploadChunkBytes = 5 * 30000;

  // Connects, logs in and proves the folder exists; `result` (when given) says why it did not.
  static std::unique_ptr<CurlConnection> open(const CurlConnectionSettings &settings,
                                              Result *result, StopCheck stop = {});
  ~CurlConnection();
  CurlConnection(const CurlConnection &) = delete;
  CurlConnection &operator=(const CurlConnection &) = delete;

  // OK when the name is in the folder, NotFound when it is not, another result when the check
  // failed. Never transfers the file.
  Result remoteNameExists(const QString &name);
  // Uploads the file under `remoteName` in the folder: first under its partial name, renamed once
  // every byte is in, so that the name never holds part of a file. RemoteFileExists when the name
  // is taken. Whatever else ends it, nothing of it is left in the folder as far as the server can
  // still be reached, the user's cancel included; a last reply that was lost (the transfer's end or
  // the rename's) is settled by looking: a whole file is renamed and counts as uploaded.
  Result uploadLocalFilePath(const QString &localPath, const QString &remoteName);
  // Deletes the file `name` of the folder.
  Result deleteRemoteFilename(const QString &name);
  // Renames the file `from` of the folder to `to`.
  Result renameRemoteFile(const QString &from, const QString &to);
  // The size of the file `name` of the folder, or why there is none.
  std::expected<qint64, Result> remoteFileSize(const QString &name);
  // Where an upload to `name` goes until it is whole: hidden beside it; a leftover of an earlier
  // try that could not be removed is written over by the next.
  static QString partialNameFor(const QString &name);

  void setDelegate(CurlConnectionDelegate *delegate) { mDelegate = delegate; }
  void setStopCheck(StopCheck stop) { mStop = std::move(stop); }
  // The folder's URL as the connection uses it (percent-encoded, no credentials).
  QString folderURL() const { return mFolderURL; }
  // The path an SFTP command names for a file of the folder, from the server's root.
  QString remotePathFor(const QString &name) const;

  // A remote name travels in URLs and commands: it must be one path segment without control
  // characters.
  static bool isValidRemoteName(const QString &name);
  // The result libcurl's code maps to.
  static Result resultForCurlCode(int code);

 private:
  struct Handle;
  CurlConnection(const CurlConnectionSettings &settings, StopCheck stop);
  // The folder URL, or the URL of a name in it; empty when none can be made.
  QString urlFor(const QString &name = QString()) const;
  // One transfer on the handle with every option given by `setUp` reset after it.
  Result perform(const QString &url, bool nobody);
  // One command (quote) on the folder: SFTP's before, FTP's after the folder is reached.
  Result runCommands(const QStringList &commands);
  // After an upload to `partial` or its rename to `name` failed with `failure`: looks at the folder
  // and leaves the whole file under `name` (OK) or nothing.
  Result settleUpload(const QString &partial, const QString &name, qint64 size, Result failure);
  static int progressCallback(void *connection, long long, long long, long long ulTotal,
                              long long ulNow);
  // Reads the file being uploaded for libcurl; at its end, holds FTP's end back (a pause) until the
  // server has taken every byte of the data connection.
  static size_t readUpload(char *buffer, size_t size, size_t count, void *connection);
  // While the end is held back: lets it go once the peer has everything; false when the peer
  // stopped taking bytes for the stall bound.
  bool watchHeldEnd();
  // What FTP's data connection holds that the server has not taken; 0 once it is closed or the
  // server ended the connection.
  std::int64_t dataAwaitingServer() const;
  static int hostKeyCallback(void *connection, int keyType, const char *key, size_t keyLength);
  static int openedSocket(void *connection, curl_socket_t socket, curlsocktype purpose);
  static int closeSocket(void *connection, curl_socket_t socket);
  // The bytes of the running upload the server has received: what libcurl sent, less what still
  // waits in FTP's data connection.
  std::uint64_t uploadReceived(std::uint64_t sent) const;

  CurlConnectionSettings mSettings;
  QStringList mFolderSegments;
  QString mFolderURL;
  bool mAbsoluteFtpFolder = false;
  StopCheck mStop;
  CurlConnectionDelegate *mDelegate = nullptr;
  std::unique_ptr<Handle> mHandle;
  bool mUploading = false;
  // Of the running upload.
  FILE *mUploadFile = nullptr;
  qint64 mUploadSize = 0;
  qint64 mUploadRead = 0;
  bool mUploadUnreadable = false;  // the file could not be read to its size
  // FTP's data connection: what libcurl opened last during the upload; -1 before.
  int mDataSocket = -1;
  // The upload's end is held back until the server took the data connection's last byte: libcurl
  // closes it, and starts its bound of the server's answer, as soon as the last byte is in the
  // kernel, whose buffers take a slow server longer than that bound to read.
  bool mEndHeld = false;
  std::int64_t mLastAwaiting = -1;
  std::chrono::steady_clock::time_point mLastAcknowledged;
  bool mStalled = false;  // the server stopped taking the held end
  Result mHostKeyVerdict = Result::OK;
};

}  // namespace vesk
