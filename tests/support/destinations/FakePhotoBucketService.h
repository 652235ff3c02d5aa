#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "support/net/LocalCertificateAuthority.h"
#include "support/net/SpoiledAnswer.h"
#include "support/net/LoopbackHttpServer.h"

namespace vesk::test {

// A loopback fake of Photobucket's OAuth 1.0 REST API over TLS. The main host is
// "127.0.0.1:port" ("/time", "/login/request", "/login/access"); the signed-in user's subdomain is
// "localhost:port" (albums and media). Every request's oauth_signature is checked against the base
// text the service builds (the method, "http://" and the main host, the path as sent, the sorted
// parameters); requests are recorded and faults injected. Thread-safe.
class FakePhotoBucketService {
 public:
  struct Call {
    QByteArray httpMethod;
    QString host;  // the Host header
    QString path;  // as sent, escapes kept
    std::vector<std::pair<QString, QString>> parameters;
    std::map<QString, QByteArray> files;
    bool signatureValid = false;
    QString baseText;
    QString value(const QString &name) const {
      for (const auto &[key, v] : parameters)
        if (key == name) return v;
      return {};
    }
    bool has(const QString &name) const {
      for (const auto &entry : parameters)
        if (entry.first == name) return true;
      return false;
    }
  };

  static inline const QString kConsumerKey = QStringLiteral("149829931");
  static inline const QString kConsumerSecret = QStringLiteral("0123456789abcdef0123456789abcdef");
  static inline const QString kTime = QStringLiteral("1765630000");

  explicit FakePhotoBucketService(const QString &userName = QStringLiteral("alice"));

  QString mainHost() const;   // "127.0.0.1:port"
  QString subdomain() const;  // "localhost:port"
  QString caCertificateFile() const { return mCA->certificateFile(); }
  QString userName() const { return mUserName; }
  void install() const;

  // An access token and secret the service accepts, as a finished sign-in would leave them.
  std::pair<QString, QString> issueAccessToken();
  void revokeTokens();
  void addAlbum(const QString &name);
  QStringList albums() const;
  // Media URL -> uploaded bytes.
  std::map<QString, QByteArray> media() const;
  void removeMedia(const QString &url);
  // The next `count` calls to `pathPrefix` answer this service error (0: drop the connection).
  void setFault(const QString &pathPrefix, int code, int count = 1000);
  // The path of an upload to the user's album `album`.
  QString uploadPath(const QString &album) const;
  // The next calls to `pathPrefix` are carried out, but their answer is spoiled as `how` says.
  void spoilAnswers(const QString &pathPrefix, SpoiledAnswer how, int pauseMs = 0);
  void clearFaults();
  LoopbackHttpServer &server() { return *mServer; }
  // The next sign-in's "next_step".
  void setNextStep(const QString &nextStep);

  std::vector<Call> calls() const;
  // "METHOD path" of each call, "/time" reads included.
  QStringList requestLines() const;
  void clearCalls();

 private:
  HttpResponse handle(const HttpRequest &request);
  QByteArray answer(Call &call, HttpResponse &response);
  QString tokenSecretOf(const QString &token) const;

  QString mUserName;
  QTemporaryDir mDir;
  std::unique_ptr<LocalCertificateAuthority> mCA;
  mutable std::mutex mMutex;
  std::vector<Call> mCalls;
  std::map<QString, QString> mRequestTokens;  // token -> secret
  std::set<QString> mGranted;                 // request tokens the user approved
  std::map<QString, QString> mAccessTokens;   // token -> secret
  QStringList mAlbums;
  std::map<QString, QByteArray> mMedia;
  struct MediaInfo {
    QString album, title, browseUrl;
    qint64 uploaded = 0;  // seconds since the epoch
  };
  std::map<QString, MediaInfo> mMediaInfo;  // by the media's URL, beside mMedia
  struct Fault {
    int code;
    int count;
    std::optional<SpoiledAnswer> afterActing = std::nullopt;
    int pauseMs = 0;
  };
  std::map<QString, Fault> mFaults;
  QString mNextStep;
  int mNext = 0;
  std::unique_ptr<LoopbackHttpServer> mServer;
};

}  // namespace vesk::test
