#pragma once

#include <QByteArray>
#include <QString>
#include <expected>
#include <functional>
#include <stop_token>
#include <vector>

#include "destinations/youtube/YoutubeAtom.h"
#include "destinations/youtube/YoutubeServiceSettings.h"
#include "net/HttpExchange.h"
#include "net/TransferEnd.h"

namespace vesk {

// Why an operation failed: how its exchange ended, and for a refusal the HTTP status and the
// service's error name ("Error=<name>" in the reply); or one of the codes below for what the
// program could not use.
struct GDataError {
  static constexpr int kBadReply = -100;  // a reply or an address the program cannot use
  static constexpr int kFileUnreadable = -1100;
  static constexpr int kUserCanceled = -1;

  // How the exchange ended: Completed for a refusal and for the codes above; otherwise the
  // exchange brought no reply.
  TransferEnd transfer;
  int code = 0;         // the status of a refusal, or a code above
  QString errorName;    // userInfo["error"]
  QString description;  // for the log; never holds a secret

  // TransferEnd's one rule: a refusal the program read is the service's answer; a reply it
  // cannot use is none.
  bool mayHaveActed() const { return transfer.mayHaveActed(code != kBadReply); }
};

// Our client of the video service: signs in once with the account's credentials (the token stays
// in memory), then reads feeds and entries, uploads videos and deletes them. Each operation is one
// or two exchanges through the program's HTTP client (its bounds, proxy and proxy login), run to
// their end on the calling thread: the share thread or the delete worker, one at a time. A stop
// request ends an operation within a second, as Cancelled.
class GDataServiceGoogleYouTube {
 public:
  // One request of an operation (defined with the operations).
  struct Exchange;
  // Bytes of the upload delivered and its size, on the calling thread, at most every
  // kProgressIntervalMs and once more with the last byte; false ends the upload as Cancelled.
  using UploadProgress = std::function<bool(qint64 delivered, qint64 total)>;
  static constexpr int kProgressIntervalMs = 100;
  // Replies of the service are small Atom documents or a line of text.
  static constexpr qint64 kMaxReplyBytes = 4 * 1024 * 1024;

  // The feed of a user's uploads.
  static inline const QString kUserFeedIDUploads = QStringLiteral("uploads");

  // What an upload sends: the metadata entry and the video file, streamed.
  struct UploadEntry {
    QByteArray entry;  // YoutubeAtom::uploadEntry()
    QString filePath;
    QString mimeType;  // "video/mp4"
    QString slug;      // the file's name
  };

  explicit GDataServiceGoogleYouTube(YoutubeServiceSettings settings);

  void setUserAgent(const QString &userAgent) { mUserAgent = userAgent; }
  void setYouTubeDeveloperKey(const QString &key) { mDeveloperKey = key; }
  // New credentials drop the sign-in token, so the next operation signs in with them.
  void setUserCredentialsWithUsername(const QString &user, const QString &password);
  const QString &username() const { return mUser; }
  const QString &password() const { return mPassword; }
  void setTimeouts(int connectSeconds, int stallSeconds);

  const YoutubeServiceSettings &settings() const { return mSettings; }
  QString youTubeURLForUserID(const QString &user, const QString &feedID) const;
  QString youTubeUploadURLForUserID(const QString &user, const QString &clientID) const;

  std::expected<void, GDataError> fetchYouTubeFeedWithURL(const QString &url,
                                                          const std::stop_token &stop);
  // The feed's entries, in its order.
  std::expected<std::vector<YoutubeAtom::Entry>, GDataError> fetchYouTubeFeedEntries(
      const QString &url, const std::stop_token &stop);
  std::expected<YoutubeAtom::Entry, GDataError> fetchYouTubeEntryWithURL(
      const QString &url, const std::stop_token &stop);
  std::expected<YoutubeAtom::Entry, GDataError> fetchYouTubeEntryByInsertingEntry(
      const UploadEntry &upload, const QString &url, const UploadProgress &progress,
      const std::stop_token &stop);
  // A resource that is gone already (404) fails with code 404; the caller decides.
  std::expected<void, GDataError> deleteYouTubeResourceURL(const QString &url,
                                                           const std::stop_token &stop);

 private:
  // Signs in when needed, then sends the exchange; the reply's body when the service accepted it.
  // A sign-in the service no longer takes (401: it expired or was revoked) is made again at once
  // and the exchange sent once more, as it was refused and did nothing.
  std::expected<QByteArray, GDataError> run(const Exchange &exchange, const std::stop_token &stop);
  // The sign-in token, asking the service for one first when there is none.
  std::expected<QString, GDataError> authToken(const std::stop_token &stop);
  // Sends the exchange with what every request to the service carries (user agent, time-outs,
  // trusted authorities), signed with `token` when there is one.
  std::expected<QByteArray, GDataError> send(const Exchange &exchange,
                                             const std::optional<QString> &token,
                                             const std::stop_token &stop);
  bool isServiceURL(const QString &url) const;

  const YoutubeServiceSettings mSettings;
  QString mUserAgent;
  QString mDeveloperKey;
  QString mUser;
  QString mPassword;
  QString mAuthToken;
  int mConnectTimeoutSeconds = 30;
  int mStallTimeoutSeconds = 60;
};

}  // namespace vesk
