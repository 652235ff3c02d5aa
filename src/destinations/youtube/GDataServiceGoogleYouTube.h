#pragma once

#include <QByteArray>
#include <QString>
#include <any>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "destinations/youtube/YoutubeAtom.h"
#include "destinations/youtube/YoutubeHttpExchange.h"
#include "destinations/youtube/YoutubeServiceSettings.h"

namespace vesk {

class GDataServiceGoogleYouTube;
struct GDataResult;

// Why an operation failed: the HTTP status and the service's error name ("Error=<name>" in the
// reply), or one of the negative codes below for a failure before a reply.
struct GDataError {
  static constexpr int kCancelled = -999;
  static constexpr int kTimedOut = -1001;
  static constexpr int kNotConnectedToInternet = -1009;
  static constexpr int kSecureConnectionFailed = -1202;
  static constexpr int kFileUnreadable = -1100;
  static constexpr int kBadReply = -100;  // a reply or an address the program cannot use
  static constexpr int kUserCanceled = -1;

  int code = 0;
  QString errorName;    // userInfo["error"]
  QString description;  // for the log; never holds a secret
};

// One operation of the service under way. The caller may hang its own data on it; the service
// hands the ticket back in the operation's one callback. Cancelling stops the transfer at once and
// no callback follows. The ticket keeps its service alive. GUI thread only.
class GDataServiceTicket : public std::enable_shared_from_this<GDataServiceTicket> {
 public:
  using Ptr = std::shared_ptr<GDataServiceTicket>;
  ~GDataServiceTicket();

  const std::any &userData() const { return mUserData; }
  void setUserData(std::any data) { mUserData = std::move(data); }
  const std::shared_ptr<GDataServiceGoogleYouTube> &service() const { return mService; }
  void cancelTicket();
  bool isCancelled() const { return mCancelled; }

 private:
  friend class GDataServiceGoogleYouTube;
  explicit GDataServiceTicket(std::shared_ptr<GDataServiceGoogleYouTube> service)
      : mService(std::move(service)) {}

  std::shared_ptr<GDataServiceGoogleYouTube> mService;
  std::any mUserData;
  std::function<void(GDataServiceTicket &, const GDataResult &)> mComplete;
  bool mCancelled = false;
  bool mFinished = false;
  std::jthread mWorker;  // last: stopped and joined before the rest goes
};

// Our client of the video service: signs in once with the account's credentials (the token stays
// in memory), then reads feeds and entries, uploads videos and deletes them. Each operation runs on
// a worker thread of its ticket over libcurl and ends in exactly one callback on the GUI thread,
// unless its ticket was cancelled. Public functions: GUI thread.
class GDataServiceGoogleYouTube : public std::enable_shared_from_this<GDataServiceGoogleYouTube> {
 public:
  // One request of an operation (defined with the operations).
  struct Exchange;
  using Ptr = std::shared_ptr<GDataServiceGoogleYouTube>;
  using TicketPtr = GDataServiceTicket::Ptr;
  using Finished = std::function<void(GDataServiceTicket &)>;
  using EntryFinished = std::function<void(GDataServiceTicket &, const YoutubeAtom::Entry &)>;
  using Failed = std::function<void(GDataServiceTicket &, const GDataError &)>;
  // Bytes of the upload delivered and its size, at most ten times a second.
  using UploadProgress = std::function<void(GDataServiceTicket &, qint64 delivered, qint64 total)>;

  // The feed of a user's uploads.
  static inline const QString kUserFeedIDUploads = QStringLiteral("uploads");

  // What an upload sends: the metadata entry and the video file, streamed.
  struct UploadEntry {
    QByteArray entry;  // YoutubeAtom::uploadEntry()
    QString filePath;
    QString mimeType;  // "video/mp4"
    QString slug;      // the file's name
  };

  static Ptr create(const YoutubeServiceSettings &settings);
  ~GDataServiceGoogleYouTube();

  void setUserAgent(const QString &userAgent);
  void setYouTubeDeveloperKey(const QString &key);
  // New credentials drop the sign-in token, so the next operation signs in with them.
  void setUserCredentialsWithUsername(const QString &user, const QString &password);
  QString username() const;
  QString password() const;
  void setTimeouts(int connectSeconds, int stallSeconds);
  void setServiceUploadProgressSelector(UploadProgress progress);

  const YoutubeServiceSettings &settings() const { return mSettings; }
  QString youTubeURLForUserID(const QString &user, const QString &feedID) const;
  QString youTubeUploadURLForUserID(const QString &user, const QString &clientID) const;

  TicketPtr fetchYouTubeFeedWithURL(const QString &url, Finished finished, Failed failed);
  TicketPtr fetchYouTubeEntryWithURL(const QString &url, EntryFinished finished, Failed failed);
  TicketPtr fetchYouTubeEntryByInsertingEntry(const UploadEntry &upload, const QString &url,
                                              EntryFinished finished, Failed failed);
  // A resource that is gone already (404) fails with code 404; the caller decides.
  TicketPtr deleteYouTubeResourceURL(const QString &url, Finished finished, Failed failed);

  // Cancels every running ticket (the owner is going away).
  void cancelAllTickets();

 private:
  friend class GDataServiceTicket;
  explicit GDataServiceGoogleYouTube(const YoutubeServiceSettings &settings)
      : mSettings(settings) {}

  TicketPtr start(Exchange exchange,
                  std::function<void(GDataServiceTicket &, const GDataResult &)> complete);
  // On the ticket's worker: signs in when needed, then runs the exchange.
  GDataResult run(const Exchange &exchange, std::stop_token stop, GDataServiceTicket *ticket);
  // The sign-in token, asking the service for one first when there is none.
  std::expected<QString, GDataError> authToken(std::stop_token stop);
  // Sends the exchange with what every request to the service carries (user agent, time-outs,
  // trusted authorities), signed with `token` when there is one; the reply when the service
  // accepted it. Progress goes to `ticket` when the exchange reports it.
  std::expected<YoutubeHttpExchange::Reply, GDataError> send(const Exchange &exchange,
                                                             const std::optional<QString> &token,
                                                             std::stop_token stop,
                                                             GDataServiceTicket *ticket);
  bool isServiceURL(const QString &url) const;
  void finish(const TicketPtr &ticket, const GDataResult &result);

  const YoutubeServiceSettings mSettings;
  std::set<TicketPtr> mRunning;  // GUI thread: kept until their callback or cancel

  mutable std::mutex mMutex;  // guards the fields below, which workers read
  QString mUserAgent;
  QString mDeveloperKey;
  QString mUser;
  QString mPassword;
  QString mAuthToken;
  int mConnectTimeoutSeconds = 30;
  int mStallTimeoutSeconds = 60;
  UploadProgress mUploadProgress;  // GUI thread
};

}  // namespace vesk
