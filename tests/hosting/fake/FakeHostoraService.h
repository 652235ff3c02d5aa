#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "support/net/LoopbackHttpServer.h"

namespace vesk::test {

// One request as the fake saw it.
struct RecordedRequest {
  QByteArray httpMethod;             // "GET" or "POST"
  QString method;                    // the service method ("Hostora.MediaSet.Create")
  std::vector<std::pair<QString, QString>> parameters;  // string parameters, in the order sent
  std::map<QString, qint64> fileSizes;                  // file parts: name -> byte count
  bool secure = false;
  bool apiKeyValid = false;
  bool signatureValid = false;
  bool carriesClearPassword = false;  // a value equal to an account's password
  QString protocolError;              // malformed query or body; empty when well formed
  int replyCode = 0;                  // the `err` code answered, 0 for success

  QString value(const QString &name) const {
    for (const auto &[key, v] : parameters) {
      if (key == name) return v;
    }
    return {};
  }
  bool has(const QString &name) const {
    for (const auto &entry : parameters) {
      if (entry.first == name) return true;
    }
    return false;
  }
  QStringList names() const {
    QStringList list;
    for (const auto &entry : parameters) list.append(entry.first);
    return list;
  }
};

// A fault the fake injects into the `nth` call (counted from 1 since the fault was added) of a
// service method, and into the `times - 1` calls after it.
struct FakeFault {
  enum class Kind {
    ErrorCode,       // answer the error `code`/`message` without acting
    StoreThenFail,   // act (an append stores its chunk), then answer the error
    Stall,           // act, then stay silent for `stallMs` before answering
    Close,           // drop the connection without acting or answering
    StoreThenClose,  // act, then drop the connection without answering
    EmptyReply,      // HTTP `status` (200 unless given) with an empty body, without acting
    NonXmlReply,     // HTTP 200 with an HTML page, without acting
    Http500,         // act and answer normally, but with HTTP status 500
    FailWithoutErr,  // `<rsp stat="fail">` with no `err`, without acting
    Trickle,         // act, then send the reply a byte every `stallMs` milliseconds
    Replace,         // answer `<rsp stat="ok">` + `message` + `</rsp>` without acting
  };
  QString method;
  Kind kind = Kind::ErrorCode;
  int nth = 1;
  int times = 1;
  int code = 99;
  QString message = QStringLiteral("Internal error");
  int stallMs = 0;
  int status = 200;  // the HTTP status of an ErrorCode, StoreThenFail or EmptyReply answer
};

// A loopback fake of the hosting service's REST API, written from the service's protocol: it
// checks the API key and every signature, parses query strings and multipart bodies strictly,
// records every request, keeps users, folders (media groups), media sets, media and the uploaded
// bytes (on disk), and injects faults on demand. Thread-safe; serves on its own threads.
class FakeHostoraService {
 public:
  struct Options {
    QString apiKey = QStringLiteral("0f0e0d0c-1111-2222-3333-444455556666");
    QString secretKey = QStringLiteral("a1b2c3d4-aaaa-bbbb-cccc-ddddeeeeffff");
    QString path = QStringLiteral("/api/");
    QString webHost = QStringLiteral("hostora.test");  // links are "http://www.<webHost>/..."
    std::optional<LoopbackHttpServer::TlsFiles> tls;
    int receiveBufferBytes = 0;
  };

  struct User {
    QString userName;
    QString userId;
    QString email;
    QString passwordSha1;  // what the service keeps of the password
    bool activated = true;
    bool expired = false;
    qint64 storageLimitBytes = -1;  // -1: unlimited
  };
  struct Group {
    QString id, guid, title, description, ownerUserId;
    QString accessLevel = QStringLiteral("Public");
    QString customization;
    int templateId = 1;
    QStringList mediaSetIds;
  };
  struct Media {
    QString id, mediaSetId, fileName, storagePath;
    qint64 dataLength = 0;
    qint64 received = 0;
    int width = 0, height = 0;
  };
  struct MediaSet {
    QString id, guid, title, ownerUserId, defaultMediaId, thumbnailId;
    std::map<QString, QByteArray> rdtData;  // location -> data
    int width = 0, height = 0;
    bool commentEnabled = false, commentVisible = false, commentEmail = false;
    QStringList mediaIds;
  };

  FakeHostoraService();
  explicit FakeHostoraService(Options options);
  ~FakeHostoraService();

  const Options &options() const { return mOptions; }
  // "127.0.0.1:port/api/": the endpoint as the client's setting names it (without scheme).
  QString endpoint() const;
  quint16 port() const;
  LoopbackHttpServer &server() { return *mServer; }
  // The request handler itself, for a proxy in front of the fake.
  HttpResponse handle(const HttpRequest &request);

  // Adds an activated account with a "Default" folder; returns its user id.
  QString addUser(const QString &userName, const QString &email, const QString &password);
  // A valid auth code for the user, as a sign-in would give.
  QString authCodeFor(const QString &userName);
  void expireAuthCode(const QString &authCode);
  void setUserExpired(const QString &userName, bool expired);
  void setStorageLimit(const QString &userName, qint64 bytes);
  // Adds a folder directly (as the web site would); returns its id.
  QString addGroup(const QString &userName, const QString &title, int templateId = 1,
                   const QString &accessLevel = QStringLiteral("Public"));

  void injectFault(const FakeFault &fault);
  void clearFaults();

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requestsFor(const QString &method) const;
  void clearRequests();

  std::vector<Group> groups() const;
  std::vector<MediaSet> mediaSets() const;
  std::vector<Media> media() const;
  std::optional<User> user(const QString &userName) const;
  // The bytes the service holds of a medium.
  QByteArray storedBytes(const QString &mediaId) const;
  // Media whose bytes are not all in, or sets without a default medium: what a failed upload
  // leaves behind unless it cleans up.
  int unfinishedUploads() const;

  // The service's URL encoding and signature, written from the protocol (not the client's code).
  static QString encode(const QString &value);
  static QString signatureOf(const QString &secret,
                             const std::vector<std::pair<QString, QString>> &parameters);

  // Internals, shared with the method table (FakeHostoraState.h).
  class State;
  struct Call;

 private:

  Options mOptions;
  QTemporaryDir mStorage;
  std::unique_ptr<State> mState;
  std::unique_ptr<LoopbackHttpServer> mServer;
};

}  // namespace vesk::test
