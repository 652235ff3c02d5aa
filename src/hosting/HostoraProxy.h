#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <expected>
#include <memory>
#include <functional>
#include <optional>

#include "net/HVNRESTSignedServer.h"
#include "net/RESTError.h"

namespace vesk {

class ProgressObserver;

// The result of one hosting-service operation: its value, or the reply's error (the service's own
// code and message, or a transport code of the REST layer) with how its exchange ended.
template <class T>
using HostoraResult = std::expected<T, RESTError>;

// Settings a proxy is made with; what is not given takes the default.
struct HostoraProxyOptions {
  std::optional<int> restTimeOutSeconds;    // read time-out of every call; 2
  std::optional<int> restNumberOfAttempts;  // attempts of every call; 1
  // Upper bound of upload chunks; 4,000,000. A value above 4,000,000 gives 400,000.
  std::optional<qint64> maxChunkSize;
  // First upload chunk; 100,000, lowered to the upper bound when larger.
  std::optional<qint64> chunkSize;
  // First chunk of the upload loop itself when 1000 or more; the upper bound does not apply.
  std::optional<qint64> uploadLoopChunkSize;

  static HostoraProxyOptions withCalls(int timeOutSeconds, int attempts) {
    HostoraProxyOptions options;
    options.restTimeOutSeconds = timeOutSeconds;
    options.restNumberOfAttempts = attempts;
    return options;
  }
};

// Part of the progress scale an upload reports into (location to location + length).
struct HostoraProgressRange {
  double location = 0;
  double length = 0;
};

// An upload's outcome: the new media set's id, or why there is none. A stop asked for by the
// progress observer after a clean chunk carries no error (the caller knows its own cancel).
using HostoraUploadResult = std::expected<QString, std::optional<RESTError>>;

// The client of the hosting service's REST API: a signed server (signature `callSignature`) whose
// every call carries the application key and, where the service wants it, the signed-in user's
// auth code. Each operation is one call (or a few) made on the calling thread. A proxy is used by
// one thread at a time.
//
// Parameters are sent in the order listed in each operation; a missing (null) value ends the list,
// so the ones after it are not sent. Operations give the service's error where the reply has one;
// where the service's reply may lack a value without an error, the value is optional.
class HostoraProxy : public HVNRESTSignedServer {
 public:
  static constexpr qint64 kDefaultChunkSize = 100000;
  static constexpr qint64 kDefaultMaxChunkSize = 4000000;
  static constexpr int kDefaultTimeOutSeconds = 2;
  static constexpr int kDefaultNumberOfAttempts = 1;

  HostoraProxy(const QString &apiKey, const QString &secretKey,
               const HostoraProxyOptions &options = {});
  static std::unique_ptr<HostoraProxy> serverWithURL(const QString &url, const QString &apiKey,
                                                     const QString &secretKey,
                                                     const HostoraProxyOptions &options = {});

  // A different endpoint (compared as text) forgets the auth code first.
  void setURL(const QString &url) override;

  // A secret: never log it.
  const QString &authCode() const { return mAuthCode; }
  void setAuthCode(const QString &code) { mAuthCode = code; }
  void logout() { mAuthCode.clear(); }
  const HostoraProxyOptions &options() const { return mOptions; }
  qint64 chunkSize() const { return mChunkSize; }
  qint64 maxChunkSize() const { return mMaxChunkSize; }

  // --- Sign-in, users and accounts ---------------------------------------------------------------
  // Signs in with the user name (sent as `username`) and a salted hash of the password (never the
  // password itself). The returned auth code replaces the proxy's; a refused sign-in clears it.
  HostoraResult<QString> authenticateUser(const QString &userName, const QString &password);
  // Looks the user up by e-mail, then signs in with the user name. Nothing when the service knows
  // the address but gives no user name.
  HostoraResult<std::optional<QString>> authenticateUserWithEmail(const QString &email,
                                                                  const QString &password);
  // The `userInfo` dictionary ("userName", "userId", "emailAddress").
  HostoraResult<QVariantMap> getUserInfoFromEmail(const QString &email,
                                                  const RESTCallOptions &options = {});
  HostoraResult<QVariantMap> getUserInfoFromName(const QString &userName,
                                                 const RESTCallOptions &options = {});
  // True when the service calls `code` valid.
  HostoraResult<bool> checkCode(const QString &code, const RESTCallOptions &options = {});
  HostoraResult<QString> userNameFromAuthCode(const QString &code,
                                              const RESTCallOptions &options = {});
  // A one-time web sign-in for `userId`: {"signinToken", "responseToken", "url"}, built in that
  // order, so a reply without a token gives an empty dictionary and one without a URL no "url".
  HostoraResult<QVariantMap> getSigninTokenForUser(const QString &userId,
                                                   const RESTCallOptions &options = {});
  // The reply's `createdUser`. The password travels only as its SHA-1 and as the MD5 of
  // "user:Hostora:password".
  HostoraResult<QString> createAccount(const QString &userName, const QString &email,
                                       const QString &password, const QString &country,
                                       const QString &accessLevel = {},
                                       const QString &accountLevel = {},
                                       const RESTCallOptions &options = {});
  HostoraResult<QString> createActivateCodeForUserName(const QString &userName,
                                                       const RESTCallOptions &options = {});
  HostoraResult<bool> activateUserName(const QString &userName, const QString &activateCode,
                                       const RESTCallOptions &options = {});
  HostoraResult<QString> sendActivateEmailForUser(const QString &userName,
                                                  const RESTCallOptions &options = {});
  // The entries of `countryList`; empty when the reply has none.
  HostoraResult<QVariantList> getCountryList(const RESTCallOptions &options = {});
  // Whether the service answers "alive" within 2 seconds (one attempt, whatever the proxy's
  // settings): false for any other answer; the call's error when none came that could be read (a
  // certificate that did not verify, say).
  HostoraResult<bool> isAlive();
  std::optional<QString> getInfoVersion(const RESTCallOptions &options = {});

  // --- Media groups (folders) --------------------------------------------------------------------
  // The new group's id. A null description is not sent.
  HostoraResult<QString> createMediaGroupWithTitle(const QString &title,
                                                   const QString &description = {},
                                                   const RESTCallOptions &options = {});
  // The id of the user's group with that title; nothing when there is none.
  HostoraResult<std::optional<QString>> findMediaGroupByUser(const QString &userName,
                                                             const QString &title,
                                                             const RESTCallOptions &options = {});
  HostoraResult<QVariantList> getMediaGroupInfoListAscendingByTitleForUser(
      const QString &userId, const RESTCallOptions &options = {});
  // The group's `templateId`. A null password is not sent.
  HostoraResult<int> getTemplateType(const QString &mediaGroupId, const QString &password = {},
                                     const RESTCallOptions &options = {});
  HostoraResult<void> setTemplate(int templateId, const QString &mediaGroupGuid,
                                  const RESTCallOptions &options = {});
  HostoraResult<void> setAccessTo(const QString &accessLevel, const QString &mediaGroupId,
                                  const RESTCallOptions &options = {});
  // True when the service says the set was added.
  HostoraResult<bool> addMediaSet(const QString &mediaSetId, const QString &mediaGroupId,
                                  const RESTCallOptions &options = {});
  // The reply's `linkUrl`; the service's errors are not told apart from an empty reply.
  std::optional<QString> setCustomizationFromTemplate(const QString &templateName,
                                                      const QString &mediaGroupId,
                                                      const RESTCallOptions &options = {});

  // --- Media sets and media ----------------------------------------------------------------------
  // The new set's id (the description is not sent).
  HostoraResult<QString> createMediaSetWithTitle(const QString &title,
                                                 const QString &description = {},
                                                 const RESTCallOptions &options = {});
  HostoraResult<void> deleteMediaSet(const QString &mediaSetId,
                                     const RESTCallOptions &options = {});
  // The same while the proxy is being stopped: removing what a stopped upload made is one short
  // call that must still run; the stop applies again afterwards.
  HostoraResult<void> deleteMediaSetEvenWhenStopping(const QString &mediaSetId,
                                                     const RESTCallOptions &options = {});
  // The set's public link; nothing when the reply has none. Runs with the proxy's own settings.
  HostoraResult<std::optional<QString>> getURLStringForMediaSet(const QString &mediaSetId,
                                                                const QString &mediaGroupId);
  // The embed code of the set's default medium; nothing when the set has no default medium or
  // the service gives no code.
  HostoraResult<std::optional<QString>> getEmbedCodeStringForMediaSet(
      const QString &mediaSetId, const QString &mediaGroupId,
      const RESTCallOptions &options = {});
  std::optional<QString> getDefaultMediaInMediaSet(const QString &mediaSetId,
                                                   const QString &mediaGroupId,
                                                   const RESTCallOptions &options = {});
  // Runs with the proxy's own settings.
  HostoraResult<std::optional<QString>> getEmbedCodeStringForMedia(const QString &mediaId,
                                                                   const QString &mediaGroupId);
  // Makes the medium the set's default; width and height as whole numbers (an invalid size as
  // 0 x 0), duration 0.
  HostoraResult<bool> setDefaultMediaOfMediaSet(const QString &mediaSetId,
                                                const QString &mediaId, const QSizeF &dimensions,
                                                const RESTCallOptions &options = {});
  // Stores player data with the set at `location` (a POST with the file part `fileData`).
  HostoraResult<void> setRdtData(const QByteArray &data, const QString &mediaSetId,
                                 const QString &location, const RESTCallOptions &options = {});
  HostoraResult<bool> setIsCommentEnabled(bool enabled, const QString &mediaSetGuid,
                                          const RESTCallOptions &options = {});
  HostoraResult<bool> setIsCommentVisible(bool visible, const QString &mediaSetGuid,
                                          const RESTCallOptions &options = {});
  HostoraResult<bool> setIsCommentEmailNotificationEnabled(bool enabled,
                                                           const QString &mediaSetGuid,
                                                           const RESTCallOptions &options = {});
  // The `mediaSetInfo` dictionary (no auth code is sent).
  HostoraResult<QVariantMap> getInfoForMediaSet(const QString &mediaSetId,
                                                const QString &mediaGroupId,
                                                const RESTCallOptions &options = {});

  // --- Upload (HostoraProxyUpload.cpp; the chunk loop is HostoraChunkedUpload) -------------------
  // The medium's id for an upload of `size` bytes into the set; dimensions of 0 x 0 (or an
  // invalid size, as QSizeF() is) are not sent.
  HostoraResult<QString> beginUploadNamed(const QString &name, qint64 size,
                                          const QSizeF &dimensions, const QString &mediaSetId,
                                          const RESTCallOptions &options = {});
  // Sends one chunk (a POST with the file part `fileData`).
  HostoraResult<void> appendData(const QByteArray &chunk, const QString &mediaId, qint64 offset,
                                 const RESTCallOptions &options = {});
  // The bytes the service holds of the medium ("totalReceived"; 0 when missing).
  HostoraResult<qint64> getBytesReceivedForMedia(const QString &mediaId,
                                                 const RESTCallOptions &options = {});
  // Puts the file on the service as a new media set (optionally placed in a folder), in chunks that
  // grow while appends succeed and shrink when they fail, reading the file chunk by chunk. Progress
  // goes to `observer` (may be null), which may stop the upload. A failed or stopped upload leaves
  // nothing on the service. Options default to a 10-second time-out.
  HostoraUploadResult uploadFile(const QString &path, const QString &title,
                                 const QSizeF &dimensions, const QString &mediaGroupId = {},
                                 ProgressObserver *observer = nullptr,
                                 const QVariant &progressId = {},
                                 HostoraProgressRange range = {},
                                 const std::optional<RESTCallOptions> &options = std::nullopt,
                                 const std::function<void(const QString &)> &mediaSetMade = {});
  // The same for bytes in memory, sent under `name`'s last path component.
  HostoraUploadResult uploadData(const QByteArray &data, const QString &title,
                                 const QSizeF &dimensions, const QString &name,
                                 const QString &mediaGroupId = {},
                                 ProgressObserver *observer = nullptr,
                                 const QVariant &progressId = {},
                                 HostoraProgressRange range = {},
                                 const std::optional<RESTCallOptions> &options = std::nullopt);

  // --- Download (HostoraProxyDownload.cpp) -------------------------------------------------------
  static constexpr qint64 kDownloadChunkSize = 8192;
  // The download's id and the medium's size.
  HostoraResult<std::pair<QString, qint64>> beginDownloadOfMedia(const QString &mediaId,
                                                                 const QString &mediaGroupId);
  HostoraResult<QByteArray> getChunkWithSize(qint64 size, qint64 offset, const QString &mediaId,
                                             const QString &mediaGroupId,
                                             const QString &downloadId);
  // Fetches the medium chunk by chunk into `path` (replaced only once every chunk arrived whole).
  HostoraResult<void> downloadMedia(const QString &mediaId, const QString &mediaGroupId,
                                    const QString &path);

 private:
  using Reply = std::expected<std::unique_ptr<HVNRESTResponse>, RESTError>;
  enum class Verb { Get, Post, StreamGet };
  // Performs one call; a response with an error becomes that error.
  Reply call(const QString &method, const RESTParameters &parameters,
             const RESTCallOptions &options = {}, Verb verb = Verb::Get);
  // The reply's text under `tag`, or the runtime error of a reply that lacks it.
  static HostoraResult<QString> requiredText(const HVNRESTResponse &response, const QString &tag);
  // True when the reply's `tag` reads `expected`.
  HostoraResult<bool> statusCall(const QString &method, const RESTParameters &parameters,
                                 const RESTCallOptions &options, const QString &tag,
                                 const QString &expected);

  QString mAuthCode;
  HostoraProxyOptions mOptions;
  qint64 mChunkSize = kDefaultChunkSize;
  qint64 mMaxChunkSize = kDefaultMaxChunkSize;
};

}  // namespace vesk
