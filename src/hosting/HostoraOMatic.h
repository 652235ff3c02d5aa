#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <atomic>
#include <expected>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <thread>

#include "hosting/HostoraOMaticError.h"
#include "hosting/HostoraOMaticFileProperties.h"
#include "hosting/HostoraProxy.h"
#include "hosting/HostoraServiceSettings.h"

namespace vesk {

class MasterHostoraInfo;
class ProgressObserver;
class HostoraOMaticCallbackGate;

// Hears how a facade's threaded upload ended. Called on the upload's thread; an implementation
// that touches a window moves that work to the GUI thread itself.
class HostoraOMaticDelegate {
 public:
  virtual ~HostoraOMaticDelegate() = default;
  // The upload is on the service: info keys kUploadInfoMediaSetId, kUploadInfoURL and
  // kUploadInfoThumbnailURL (empty when none was asked for or found).
  virtual void uploadSucceededWithUploadInfo(const QVariantMap &uploadInfo) = 0;
  // The upload failed; no error when the upload stopped without one (the observer's cancel).
  virtual void uploadFailedWithError(const std::optional<HostoraOMaticError> &error) = 0;
  // True to have the upload look up the media set's thumbnail link as well.
  virtual bool wantsThumbnailURLAfterUpload() { return false; }
};

// The simple face of the hosting client for everything but the hosting share handler: sign-in
// look-ups, folders, deletes, the folder-settings link and the threaded upload of the compose
// sheets. Every operation makes a fresh proxy and blocks the calling thread for its service calls,
// but uploadMedia(), which runs on a thread the facade owns.
//
// Lifetime: destroying the facade (or cancelUploads()) stops its uploads, waits for them and
// guarantees that no delegate or observer call runs after it returns, so an owner that is also the
// delegate or the observer destroys its facade first. From the GUI thread the wait keeps serving
// the GUI thread, so a callback that waits for it cannot deadlock.
class HostoraOMatic {
 public:
  static inline const QString kUploadInfoMediaSetId = QStringLiteral("mediaSetId");
  static inline const QString kUploadInfoURL = QStringLiteral("url");
  static inline const QString kUploadInfoThumbnailURL = QStringLiteral("thumbnailURL");
  // Where the player data of a medium is stored.
  static inline const QString kRdtControllerLocation =
      QStringLiteral("/rdtData/general/controller");
  static constexpr int kServiceTimeOutSeconds = 60;

  // Settings from the standard user defaults; the default account from the shared instance.
  HostoraOMatic();
  // `master` must outlive the facade.
  HostoraOMatic(HostoraServiceSettings settings, MasterHostoraInfo &master);
  ~HostoraOMatic();
  HostoraOMatic(const HostoraOMatic &) = delete;
  HostoraOMatic &operator=(const HostoraOMatic &) = delete;

  static std::unique_ptr<HostoraOMatic> hostoraOMatic() { return std::make_unique<HostoraOMatic>(); }

  // The service's public host name (no scheme): links lose its "www." form, the folder page and
  // thumbnails live there, the default endpoint is built from it and the reachability check asks
  // for it. Set before uploads begin.
  static void setHostoraProxyUrl(const QString &host);
  static QString hostoraProxyUrl();
  // The host (and port, when it names one) of the service this facade calls, from its endpoint:
  // the built-in service's host name unless "HostoraAPI" names another service.
  QString serviceHost() const;
  // The host of that service's media files (thumbnails): "content." before a host name; a service
  // at an address serves them itself.
  QString contentHost() const;

  // A new folder (description "Place for sharing Vesk Files", access "Hidden"); its id, or the
  // error of either call.
  static HostoraResult<QString> createFolder(const QString &title, HostoraProxy &proxy);
  // Applies the "Vesk Pro" customization (the default account) or "Vesk" (any other) to a folder.
  // True when the service answered with a link.
  bool setDefaultTemplateForFolder(const QString &mediaGroupId, const QString &emailAddress,
                                   HostoraProxy &proxy) const;
  // The user's "Vesk" folder with template type 2 is moved to type 8; errors are ignored.
  static void verifyVeskFolderTemplateForUser(const QString &userName, HostoraProxy &proxy);

  // Not owned. Setting nothing (or another delegate) returns only once no call to the previous
  // delegate is running.
  void setDelegate(HostoraOMaticDelegate *delegate);

  const HostoraServiceSettings &settings() const { return mSettings; }
  // A proxy on the service's endpoint holding `authCode` (may be empty).
  std::unique_ptr<HostoraProxy> hostoraProxyWithAuthCode(const QString &authCode) const;

  // The service's countries (10-second time-out).
  std::expected<QVariantList, HostoraOMaticError> countryList() const;
  // Signs in; a service that is not alive gives the error of one that cannot be reached (the
  // words of 30001, HostoraOMaticError::unreachable), an unknown e-mail the refused sign-in
  // (code 10), other errors the table's text for their code, or the failed log-in's
  // (HostoraOMaticError::signInError) where the table has none of its own.
  std::expected<QString, HostoraOMaticError> authCodeFromEmailAddress(
      const QString &email, const QString &password) const;
  std::expected<QString, HostoraOMaticError> emailAddressFromAuthCode(
      const QString &authCode) const;
  // True when the service calls the code valid; any error counts as false.
  bool authCodeIsValid(const QString &authCode) const;
  // Nothing on any error.
  std::optional<QString> userNameFromEmail(const QString &email) const;
  // The account's id; a service that is not alive fails as for a sign-in.
  std::expected<QString, HostoraOMaticError> userIdFromEmail(const QString &email) const;
  // Done when the set is deleted, also when the delete's reply failed but the service may have
  // acted and no longer has the set; else the service's own code and message, and the delete's
  // exchange's end.
  std::expected<void, HostoraOMaticError> deleteMediaSet(const QString &mediaSetId,
                                                        const QString &authCode) const;
  // A one-time signed link that opens the user's folder page on the service's web site.
  std::optional<QString> urlOfFolderConfigOnHostoraWithAuthCode(const QString &authCode,
                                                                const QString &email) const;

  // Uploads the file into the user's folder `folderName` (made when missing) on a thread of the
  // facade's own, with `rdtControllerXML` (when given) as the player data; the outcome goes to the
  // delegate, progress (0 to 100 percent, `contextInfo` as the id) to `observer`, whose false
  // answer cancels the upload. `observer` is not owned and may be null. `mediaSetMade` (the
  // upload's thread) hears the set's id as soon as the service names it, before its bytes go.
  void uploadMedia(const HostoraOMaticFileProperties &properties, const QString &authCode,
                   const QString &folderName, const std::optional<QString> &rdtControllerXML,
                   ProgressObserver *observer, const QVariant &contextInfo,
                   std::function<void(const QString &)> mediaSetMade = {});
  // Stops every running upload and waits for them; no delegate or observer call of theirs follows.
  // An upload stopped before its delegate heard of the media set removes the set again; one the
  // delegate heard of is the delegate's.
  void cancelUploads();

  // While it lives, every proxy made on the constructing thread (by any facade) obeys `stop`, as
  // the facade's own upload threads do: for a caller's worker whose cancel must end a running call.
  class ThreadStopScope {
   public:
    explicit ThreadStopScope(std::stop_token stop);
    ~ThreadStopScope();
    ThreadStopScope(const ThreadStopScope &) = delete;
    ThreadStopScope &operator=(const ThreadStopScope &) = delete;
    // The stop the calling thread's scope gives; one that never comes outside any scope.
    static std::stop_token current();

   private:
    std::stop_token mPrevious;
  };

  // Every character but letters (of any script with case), digits and "()-.,$!'_" becomes "_".
  static QString validateAndCorrectFilename(const QString &title);
  // Every "www.<host>" in `link` becomes "<host>", for the service's host and the public host
  // name.
  QString removeWWWFromLink(const QString &link) const;

 private:
  struct UploadRequest {
    HostoraOMaticFileProperties properties;
    QString authCode;
    QString folderName;
    std::optional<QString> rdtControllerXML;
    ProgressObserver *observer = nullptr;
    QVariant contextInfo;
    std::function<void(const QString &)> mediaSetMade;
  };
  QUrl endpointUrl() const;
  // The stop token of the upload running on this thread: every proxy made there obeys it.
  static std::stop_token &threadStopToken();
  // HostoraOMaticUpload.cpp: the thread's work.
  void uploadData(const UploadRequest &request, std::stop_token stop);
  void failWithError(const std::optional<HostoraOMaticError> &error);
  void failWithHostoraErrorDictionary(const std::optional<RESTError> &error);
  // False when no delegate heard it (the facade was stopped meanwhile).
  bool succeedWithUploadInfo(const QVariantMap &info);
  bool delegateWantsThumbnail();
  bool hasDelegate() const;
  void reapFinishedUploads();

  HostoraServiceSettings mSettings;
  MasterHostoraInfo &mMaster;
  std::shared_ptr<HostoraOMaticCallbackGate> mGate;
  struct Upload {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::list<Upload> mUploads;  // GUI thread (or the owner's thread) only
};

}  // namespace vesk
