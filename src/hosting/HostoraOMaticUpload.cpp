/*
 * Runs each capture upload on its own std::jthread. uploadMedia copies the request into the
 * thread, and uploadData then checks the auth code, looks up the user and finds or creates the
 * folder. It rechecks the code, uploads the file, optionally builds a thumbnail URL, fetches the
 * link and reports to the delegate. Every delegate or observer call goes through mGate, so
 * cancelUploads can close the gate, stop the threads, wait for them while the GUI thread keeps
 * serving, join them and reopen the gate. Finished threads are only removed when the next upload
 * starts or uploads are cancelled.
 */
#include <atomic>

#include "hosting/HostoraOMatic.h"
#include "hosting/HostoraOMaticCallbackGate.h"
#include "hosting/MasterHostoraInfo.h"
#include "log/HVLog.h"
#include "platform/MainThread.h"
#include "sharing/ProgressObserver.h"

namespace vesk {

namespace {

// Passes the upload's progress on while the facade wants it and its owner has not stopped it.
class GatedObserver : public ProgressObserver {
 public:
  GatedObserver(HostoraOMaticCallbackGate &gate, ProgressObserver *observer, std::stop_token stop)
      : mGate(gate), mObserver(observer), mStop(std::move(stop)) {}

  // The answer means "go on": false when the owner stopped the upload, when the gate is closed, or
  // when the wrapped observer itself returns false. With no wrapped observer, an unstopped upload
  // always goes on.
  bool updateProgress(float percent, qint64 bytesSent, qint64 totalSize,
                      const QVariant &progressId) override {
    if (mStop.stop_requested()) return false;
    if (mObserver == nullptr) return true;
    bool goOn = false;
    // run() returns false without calling the lambda while the gate is closed, so goOn's false is
    // never read as the observer's answer.
    const bool called = mGate.run(
        [&] { goOn = mObserver->updateProgress(percent, bytesSent, totalSize, progressId); });
    return called && goOn;
  }

 private:
  HostoraOMaticCallbackGate &mGate;
  ProgressObserver *mObserver;
  std::stop_token mStop;
};

RESTCallOptions uploadServiceOptions() {
  return RESTCallOptions::withTimeOut(HostoraOMatic::kServiceTimeOutSeconds);
}

}  // namespace

void HostoraOMatic::uploadMedia(const HostoraOMaticFileProperties &properties,
                                const QString &authCode, const QString &folderName,
                                const std::optional<QString> &rdtControllerXML,
                                ProgressObserver *observer, const QVariant &contextInfo,
                                std::function<void(const QString &)> mediaSetMade) {
  // Threads whose finished flag is set have already left uploadData, so destroying them here only
  // joins their last step.
  reapFinishedUploads();
  // The request is captured by value in the thread's lambda, so the thread does not depend on the
  // caller's arguments staying alive.
  UploadRequest request{properties,
                        authCode,
                        folderName,
                        rdtControllerXML,
                        observer,
                        contextInfo,
                        std::move(mediaSetMade)};
  // The flag is shared between the list entry and the thread; it is set only after uploadData
  // returns, and reaping and cancelling poll it.
  auto finished = std::make_shared<std::atomic<bool>>(false);
  // A jthread passes its own stop_token as the lambda's first argument, which is how uploadData
  // learns of request_stop().
  mUploads.push_back(Upload{std::jthread([this, request, finished](std::stop_token stop) {
                              uploadData(request, stop);
                              *finished = true;
                            }),
                            finished});
}

void HostoraOMatic::reapFinishedUploads() {
  mUploads.remove_if([](const Upload &upload) { return upload.finished->load(); });
}

void HostoraOMatic::cancelUploads() {
  // Closing first means no delegate or observer call starts from now on, and close() returns once
  // the running ones have ended.
  mGate->close();
  for (Upload &upload : mUploads) upload.thread.request_stop();
  // A stopped upload ends its current call within about a second; meanwhile keep the GUI thread
  // serving, as the thread may be handing something to it.
  MainThread::waitServing([this] {
    for (const Upload &upload : mUploads) {
      if (!upload.finished->load()) return false;
    }
    return true;
  });
  // Each jthread's destructor joins it; by now every finished flag is set, so this does not block
  // on a running upload.
  mUploads.clear();  // joins
  // Reopening lets uploads started later report again.
  mGate->reopen();
}

bool HostoraOMatic::hasDelegate() const { return mGate->hasDelegate(); }

bool HostoraOMatic::delegateWantsThumbnail() {
  bool wants = false;
  // With the gate closed or no delegate set, the lambda is not run and the answer stays false.
  mGate->withDelegate(
      [&](HostoraOMaticDelegate &delegate) { wants = delegate.wantsThumbnailURLAfterUpload(); });
  return wants;
}

// Only a given error is logged, but an empty one still reaches the delegate as a failure without
// details.
void HostoraOMatic::failWithError(const std::optional<HostoraOMaticError> &error) {
  if (error) {
    HVLogWithPrefix(LogCategory::Sharing, "Hosting upload failed: %d %s", error->code,
                    qPrintable(error->localizedDescription));
  }
  mGate->withDelegate([&](HostoraOMaticDelegate &delegate) { delegate.uploadFailedWithError(error); });
}

void HostoraOMatic::failWithHostoraErrorDictionary(const std::optional<RESTError> &error) {
  // A missing RESTError becomes the general error with code 0.
  failWithError(HostoraOMaticError::tableErrorFor(error));
}

// The result tells whether the delegate was really told: false when the gate is closed or no
// delegate is set.
bool HostoraOMatic::succeedWithUploadInfo(const QVariantMap &info) {
  return mGate->withDelegate(
      [&](HostoraOMaticDelegate &delegate) { delegate.uploadSucceededWithUploadInfo(info); });
}

void HostoraOMatic::uploadData(const UploadRequest &request, std::stop_token stop) {
  // Stored so that code reading threadStopToken() on this thread sees this upload's token.
  threadStopToken() = stop;
  const QString &authCode = request.authCode;
  // A malformed code fails before any network call, with loginFailed()'s code -1.
  if (!authCodeIsValid(authCode)) {
    failWithError(HostoraOMaticError::loginFailed());
    return;
  }
  const auto email = emailAddressFromAuthCode(authCode);
  // The error carried by the email result is already a HostoraOMaticError, so it is passed on
  // without conversion.
  if (!email) {
    failWithError(email.error());
    return;
  }
  const std::unique_ptr<HostoraProxy> proxy = hostoraProxyWithAuthCode(authCode);
  // The folder is looked up by its owner's name: without one, the look-up would find nothing and
  // a second folder of the same name would be made.
  const HostoraResult<QVariantMap> user = proxy->getUserInfoFromEmail(*email);
  if (!user) {
    failWithHostoraErrorDictionary(user.error());
    return;
  }
  const QString userName = user->value(QStringLiteral("userName")).toString();
  // A reply without a user name fails with the general error, code 0, and no folder is looked up.
  if (userName.isEmpty()) {
    failWithHostoraErrorDictionary(std::nullopt);
    return;
  }
  // The folder template is checked only when the signed-in email is the master's default address.
  if (*email == mMaster.defaultEmailAddress()) verifyVeskFolderTemplateForUser(userName, *proxy);

  const auto found =
      proxy->findMediaGroupByUser(userName, request.folderName, uploadServiceOptions());
  if (!found) {  // a failed look-up is no "not found"
    failWithHostoraErrorDictionary(found.error());
    return;
  }
  // An empty id is "not found": the folder is created and given its default template, and a failed
  // creation ends the upload.
  QString groupId = found->value_or(QString());
  if (groupId.isEmpty()) {
    const HostoraResult<QString> created = createFolder(request.folderName, *proxy);
    if (!created) {
      failWithHostoraErrorDictionary(created.error());
      return;
    }
    groupId = *created;
    setDefaultTemplateForFolder(groupId, *email, *proxy);
  }

  // The code is checked again just before the bytes go up. A reply other than "valid" gives the
  // general error, and a failed call gives its own error.
  const HostoraResult<bool> stillValid = proxy->checkCode(authCode);
  if (!stillValid || !*stillValid) {
    failWithHostoraErrorDictionary(stillValid ? std::nullopt
                                              : std::optional<RESTError>(stillValid.error()));
    return;
  }

  // The wrapper is passed to uploadFile, so the owner's progress observer is reached only through
  // the gate and the stop token.
  GatedObserver observer(*mGate, request.observer, stop);
  const HostoraUploadResult mediaSet = proxy->uploadFile(
      request.properties.mediaPath, validateAndCorrectFilename(request.properties.title),
      request.properties.size, groupId, &observer, request.contextInfo, {0, 100},
      uploadServiceOptions(), request.mediaSetMade);
  if (!mediaSet) {
    // An upload that failed with an error reports it; one that failed without an error reports an
    // empty failure.
    if (mediaSet.error()) {
      failWithHostoraErrorDictionary(mediaSet.error());
    } else {
      failWithError(std::nullopt);
    }
    return;
  }

  // The result of setRdtData is not checked, so a failure here does not stop the upload from being
  // reported.
  if (request.rdtControllerXML) {
    proxy->setRdtData(request.rdtControllerXML->toUtf8(), *mediaSet, kRdtControllerLocation,
                      uploadServiceOptions());
  }

  // Stays empty when the delegate does not want a thumbnail or the set's info gives neither a
  // content URL nor a thumbnail id.
  QString thumbnailURL = QStringLiteral("");
  if (delegateWantsThumbnail()) {
    const HostoraResult<QVariantMap> info = proxy->getInfoForMediaSet(*mediaSet, groupId);
    if (info) {
      const QString contentURL = info->value(QStringLiteral("contentUrlList"))
                                     .toMap()
                                     .value(QStringLiteral("thumbnailContentUrl"))
                                     .toString();
      const QString thumbnailID = info->value(QStringLiteral("thumbnailID")).toString();
      if (!contentURL.isEmpty()) {
        thumbnailURL = contentURL;
      } else if (!thumbnailID.isEmpty()) {
        // Fallback URL built from the content host, the thumbnail id and the folder id.
        thumbnailURL = QStringLiteral("http://%1/media/%2_%3_static_0_0_Thumbnail.gif")
                           .arg(contentHost(), thumbnailID, groupId);
      }
    }
  }

  // From here on a set that nobody is told of would stay online unseen: an upload stopped after
  // its bytes went up, a link that cannot be had and a delegate gone meanwhile all remove it.
  if (stop.stop_requested() || !hasDelegate()) {
    // The set is deleted with the stop token cleared, so a stop request does not cut this deletion
    // short.
    proxy->deleteMediaSetEvenWhenStopping(*mediaSet, uploadServiceOptions());
    failWithError(std::nullopt);
    return;
  }
  const auto link = proxy->getURLStringForMediaSet(*mediaSet, groupId);
  // A failed call reports its error. An empty URL reports the general error. Either way the set is
  // deleted first.
  if (!link || !*link) {
    proxy->deleteMediaSetEvenWhenStopping(*mediaSet, uploadServiceOptions());
    failWithHostoraErrorDictionary(link ? std::nullopt : std::optional<RESTError>(link.error()));
    return;
  }
  // The link has its www removed before it is handed to the delegate.
  const bool told = succeedWithUploadInfo({{kUploadInfoMediaSetId, *mediaSet},
                                           {kUploadInfoURL, removeWWWFromLink(**link)},
                                           {kUploadInfoThumbnailURL, thumbnailURL}});
  // withDelegate returns false when the gate closed or the delegate went away after the check
  // above, so the set is removed then too.
  if (!told) proxy->deleteMediaSetEvenWhenStopping(*mediaSet, uploadServiceOptions());
}

}  // namespace vesk
