#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "support/net/LocalCertificateAuthority.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/SpoiledAnswer.h"

namespace vesk::test {

// One request as the fake saw it. An upload's video is kept as its size and a few first bytes.
struct YoutubeRequest {
  QByteArray method;
  QByteArray path;  // without the query
  QByteArray query;
  bool secure = false;
  QByteArray slug;
  QByteArray entry;       // an upload's metadata part
  qint64 videoBytes = 0;  // an upload's video part
  QByteArray videoStart;  // its first bytes (at most 64)
  QByteArray body;        // the whole body of anything but an upload
  int status = 0;         // what the fake answered (0: nothing, the connection was dropped)
};

// The video service on a loopback port, TLS by default, speaking its wire format: ClientLogin,
// the uploads feed, multipart uploads, entries read and deleted at their self links. Every fixed
// field of every request is checked; a request that breaks one is refused and its fault listed in
// violations(). Tests inject faults with setInterceptor(). Thread-safe.
class FakeYoutubeService {
 public:
  struct Options {
    bool tls = true;
    QString user = QStringLiteral("vesktester");
    QString password = QStringLiteral("pa55-word-never-logged");
    QString clientID = QStringLiteral("ytapi-Holvane-Vesk-0f3c9a21-0");
    QString developerKey = QStringLiteral("AI39si-test-developer-key");
    // The title and video bytes an upload must carry; not checked when empty.
    QString expectedTitle;
  };
  // Answers a request instead of the fake when it returns a response.
  using Interceptor = std::function<std::optional<HttpResponse>(const HttpRequest &)>;

  explicit FakeYoutubeService(Options options);
  FakeYoutubeService() : FakeYoutubeService(Options{}) {}
  ~FakeYoutubeService();

  const Options &options() const { return mOptions; }
  // "https://127.0.0.1:port" (or http://): what YouTubeAPIHost and YouTubeWebHost name.
  QString baseURL() const;
  // The PEM file of the authority that signed the fake's certificate.
  QString caCertificatesFile() const {
    return mAuthority ? mAuthority->certificateFile() : QString();
  }
  quint16 port() const { return mServer->port(); }
  // For pacing request bodies.
  LoopbackHttpServer &server() { return *mServer; }

  void setInterceptor(Interceptor interceptor);
  void setPassword(const QString &password);
  // The token the fake hands out on the next sign-in.
  QString authToken() const;
  // The service drops the token it handed out (it expired): requests that carry it are refused
  // with 401 "TokenExpired", and the next sign-in hands out a new one.
  void expireToken();
  // Uploads are carried out, but their answer reaches the client as `how` says.
  void spoilUploadAnswers(std::optional<SpoiledAnswer> how, int pauseMs = 0);
  std::vector<YoutubeRequest> requests() const;
  // "METHOD path" of every request, in order.
  QStringList requestLines() const;
  QStringList violations() const;
  void clearRequests();

  // Adds a video as if it had been uploaded earlier (titled, `secondsAgo` before now); its self
  // link.
  QString addVideo(const QString &videoId, const QString &title = QStringLiteral("video"),
                   qint64 secondsAgo = 0);
  bool hasVideo(const QString &videoId) const;
  QString selfLink(const QString &videoId) const;
  // The account's videos: id -> title.
  std::map<QString, QString> videos() const;

 private:
  HttpResponse handle(const HttpRequest &request);
  HttpResponse signIn(const HttpRequest &request, YoutubeRequest &record);
  HttpResponse upload(const HttpRequest &request, YoutubeRequest &record, const QByteArray &user);
  bool checkUpload(const HttpRequest &request, YoutubeRequest &record);
  // Under the lock.
  QByteArray entryFor(const QString &videoId) const;
  void violation(const QString &text);

  Options mOptions;
  QTemporaryDir mDir;
  std::unique_ptr<LocalCertificateAuthority> mAuthority;
  std::unique_ptr<LoopbackHttpServer> mServer;

  mutable std::mutex mMutex;
  Interceptor mInterceptor;
  QString mToken;
  QStringList mExpiredTokens;
  std::optional<SpoiledAnswer> mSpoiledUploads;
  int mSpoilPauseMs = 0;
  std::vector<YoutubeRequest> mRequests;
  QStringList mViolations;
  struct Video {
    QString title;
    QDateTime published;
  };
  std::map<QString, Video> mVideos;
  int mNextVideo = 1;
};

}  // namespace vesk::test
