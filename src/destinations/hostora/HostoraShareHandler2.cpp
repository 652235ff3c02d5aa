#include "destinations/hostora/HostoraShareHandler2.h"

#include "destinations/UploadProgress.h"
#include "destinations/hostora/HostoraShareMessages.h"
#include "destinations/hostoraaccount/HostoraLoginHandler.h"
#include "destinations/hostoraaccount/HostoraLoginKeys.h"
#include "destinations/web/ServiceCallFailure.h"
#include "hosting/HostoraErrorCode.h"
#include "hosting/HostoraOMatic.h"
#include "hosting/HostoraProxy.h"
#include "hosting/MasterHostoraInfo.h"
#include "hosting/VeskHostoraRDTGenerator.h"
#include "log/HVLog.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharing/PasswordKeeper.h"
#include "sharing/ReachabilityChecker.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "sharing/TransferShareError.h"

namespace vesk {

namespace {

using HostoraErrorCode::kMediaSetNotFound;
using HostoraErrorCode::kSignInRefused;

// Where the share's progress stands before the upload takes over (9 to 99).
constexpr float kProgressSignedIn = 2;
constexpr float kProgressFolderMade = 4;
constexpr float kProgressTemplateSet = 8;
constexpr HostoraProgressRange kUploadRange{9, 90};

// An error of the service or of the call layer, as the share shows it.
std::unexpected<ShareError> serviceFailure(const RESTError &error) {
  HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "Hostora call failed: code %d",
                  error.code);
  return std::unexpected(HostoraShareMessages::serviceCallFailed(error));
}

// The failure of a call that could not reach the service, in `words` with the kind of the way
// its exchange ended; nothing when it did.
std::optional<ShareError> unreachable(const HostoraOMaticError &error, const ShareError &words) {
  if (!error.unreachable()) return std::nullopt;
  return withTransferKind(shareErrorForTransfer(error.transfer), words);
}

// A sign-in call (the stored code's check, or the password's with the service's alive check) that
// gave no code. The service's own answers that refuse the credential (`refusedCode`, or any of
// its errors without one) leave the next way of signing in, at last the user: nothing. Anything
// else ends the sign-in, since no other password would fare better: a proxy's refusal in its
// words, the service's other errors in theirs, and no answer or one that cannot be used as a
// service that is unavailable.
std::optional<ShareError> signInCallFailure(int code, const TransferEnd &end, bool notAlive,
                                            std::optional<int> refusedCode) {
  if (end.proxyRefused())
    return HostoraShareMessages::serviceCallFailed(RESTError::proxyAuthenticationRequired(end));
  if (!notAlive && RESTError::isServiceError(code, end)) {
    if (!refusedCode || code == *refusedCode) return std::nullopt;
    return HostoraShareMessages::serviceCallFailed(RESTError{code, {}, end});
  }
  return withTransferKind(shareErrorForTransfer(end),
                          HostoraShareMessages::hostoraUnavailableMessage());
}

std::unexpected<ShareError> signInFailed(const ShareError &error) {
  HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "Hostora sign-in failed: %s",
                  qUtf8Printable(error.message));
  return std::unexpected(error);
}

}  // namespace

HostoraShareHandler2::HostoraShareHandler2() = default;

HostoraShareHandler2::~HostoraShareHandler2() = default;

void HostoraShareHandler2::setSignInPrompt(SignInPrompt prompt) {
  std::lock_guard lock(mPromptMutex);
  mSignInPrompt = std::move(prompt);
}

HostoraOMatic &HostoraShareHandler2::facade() {
  // Made at the first use of each operation's thread of work, from the settings of that moment.
  if (!mFacade) mFacade = HostoraOMatic::hostoraOMatic();
  return *mFacade;
}

HostoraProxy &HostoraShareHandler2::hostoraServer() {
  mHostoraServer = facade().hostoraProxyWithAuthCode({});
  return *mHostoraServer;
}

QString HostoraShareHandler2::validateAndCorrectFilename(const QString &title) const {
  return HostoraOMatic::validateAndCorrectFilename(title);
}

bool HostoraShareHandler2::updateProgress(float percent, qint64 bytesSent, qint64 totalSize,
                                          const QVariant &progressId) {
  return UploadProgress::report(*this, percent, bytesSent, totalSize, progressId);
}

// --- Sign-in -------------------------------------------------------------------------------------

std::expected<bool, ShareError> HostoraShareHandler2::storeProfileAndLogin(
    const std::shared_ptr<HostoraProfile> &profile) {
  mHostoraProfile = profile;
  return login();
}

std::expected<bool, ShareError> HostoraShareHandler2::login() {
  HostoraProfile &profile = *mHostoraProfile;
  if (!isConnected()) return std::unexpected(ShareFailureMessageFactory::internetNotFoundMessage());
  if (!mHostoraServer) hostoraServer();

  const QString authCode = profile.authCode();
  // Why the stored code could not be checked when the service gave no answer of its own: the
  // password in the keyring may still sign in, but no password of the user's would mend it.
  std::optional<ShareError> codeUnchecked;
  if (!authCode.isEmpty()) {
    const HostoraResult<bool> valid =
        mHostoraServer->checkCode(authCode, RESTCallOptions::withTimeOut(timeoutGetInfoSeconds));
    if (valid && *valid) {
      mHostoraServer->setAuthCode(authCode);
      return signedInWithUserName();
    }
    // A proxy that refused its login let nothing through: no sign-in would get past it.
    if (!valid && valid.error().transfer.proxyRefused()) return serviceFailure(valid.error());
    // Any answer of the service's own refuses the code (an expired one), which a sign-in replaces.
    if (!valid)
      codeUnchecked =
          signInCallFailure(valid.error().code, valid.error().transfer, false, std::nullopt);
  }

  const QString email = profile.userEmailAddress();
  if (!email.isEmpty() && profile.storePasswordInKeychain()) {
    const PasswordKeeper::Lookup password =
        PasswordKeeper::passwordForSignIn({}, email,
                                        HostoraProfile::staticProfileClass().profileName);
    if (!password) return std::unexpected(ShareFailureMessageFactory::keychainFailureMessage());
    if (*password) {
      const auto code = facade().authCodeFromEmailAddress(email, **password);
      if (code && !code->isEmpty()) {
        hostoraServer().setAuthCode(*code);
        return signedInWithUserName();
      }
      // Only a refused password is the user's to mend; a reply without a code is the service's
      // fault, told in its general words.
      if (code) return serviceFailure(RESTError{});
      const HostoraOMaticError &error = code.error();
      if (const auto failed =
              signInCallFailure(error.code, error.transfer, error.notAlive, kSignInRefused))
        return signInFailed(*failed);
      // The service answered, refusing the password: the user may know the right one.
      codeUnchecked.reset();
    }
  }

  if (codeUnchecked) return signInFailed(*codeUnchecked);
  if (shareShouldCancel() || !mayAskUser()) return false;
  const std::optional<QVariantMap> result =
      promptForSignIn(email, profile.storePasswordInKeychain());
  if (!result) return false;
  const QString code = result->value(kHostoraLoginKeys_AuthCode).toString();
  // A sign-in that brought back no auth code is no sign-in, whatever else it holds.
  if (code.isEmpty()) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                    "Hostora sign-in ended without an auth code");
    return serviceFailure(RESTError{});
  }
  profile.setAuthCode(code);
  profile.setUserEmailAddress(result->value(kHostoraLoginKeys_EmailAddress).toString());
  profile.setUserName(result->value(kHostoraLoginKeys_UserName).toString());
  profile.setStorePasswordInKeychain(
      result->value(kHostoraLoginKeys_StorePasswordInKeychain).toBool());
  hostoraServer().setAuthCode(code);
  return signedInWithUserName();
}

std::expected<bool, ShareError> HostoraShareHandler2::signedInWithUserName() {
  if (const std::expected<void, ShareError> named = ensureUserName(); !named)
    return std::unexpected(named.error());
  return true;
}

std::expected<void, ShareError> HostoraShareHandler2::ensureUserName() {
  HostoraProfile &profile = *mHostoraProfile;
  if (!profile.userName().isEmpty()) return {};
  std::optional<QString> name = facade().userNameFromEmail(profile.userEmailAddress());
  if (!name) {
    const HostoraResult<QString> fromCode = mHostoraServer->userNameFromAuthCode(
        mHostoraServer->authCode(), RESTCallOptions::withTimeOut(timeoutGetInfoSeconds));
    if (fromCode && !fromCode->isEmpty()) name = *fromCode;
  }
  if (!name) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                    "Hostora sign-in: the service gave no user name");
    return serviceFailure(RESTError{});
  }
  profile.setUserName(*name);
  return {};
}

std::optional<QVariantMap> HostoraShareHandler2::promptForSignIn(const QString &email,
                                                                 bool useKeychain) {
  SignInPrompt prompt;
  {
    std::lock_guard lock(mPromptMutex);
    prompt = mSignInPrompt;
  }
  if (prompt) return prompt(email, useKeychain);
  // It ends at the stop of the scope it is made in: a share's, so a Stop ends the account window
  // the share waits for, or a setup pane's worker's.
  HostoraLoginHandler login;
  return login.loginWithEmailAddress(email, useKeychain);
}

// --- Share ---------------------------------------------------------------------------------------

void HostoraShareHandler2::share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  mHostoraProfile = std::dynamic_pointer_cast<HostoraProfile>(profile);
  if (!mHostoraProfile) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  mFacade.reset();
  // Every proxy of this share obeys its cancel, so a cancel also ends a call stuck on a stalled
  // service; later operations (deletes on their own thread) get proxies of their own.
  const std::stop_token stop = shareStopToken();
  const HostoraOMatic::ThreadStopScope stopScope(stop);
  if (mHostoraServer) mHostoraServer->setStopToken(stop);
  const std::expected<void, ShareError> shared = shareSignedIn(capture, profile);
  if (mHostoraServer) mHostoraServer->setStopToken({});
  if (!shared) {
    // A call the cancel cut short fails as a transport error: the user sees their own cancel.
    shareFailed(
        capture, profile,
        shareShouldCancel() ? ShareFailureMessageFactory::uploadCanceledMessage() : shared.error());
  }
}

std::expected<void, ShareError> HostoraShareHandler2::shareSignedIn(const CaptureInfo::Ptr &capture,
                                                                    const Profile::Ptr &profile) {
  HostoraProfile &hostora = *mHostoraProfile;
  const QVariantMap stored = capture->profileSpecificInfo();
  const QString existingMediaSet = stored.value(kMediaSetId).toString();
  const QString existingOwner = stored.value(kMediaSetOwner).toString();
  shareUpdateProgress(capture, profile, 0, 0, 1);

  const std::expected<bool, ShareError> signedIn = login();
  if (!signedIn) return std::unexpected(signedIn.error());
  if (!*signedIn) {
    return std::unexpected(shareShouldCancel()
                               ? ShareFailureMessageFactory::uploadCanceledMessage()
                               : ShareFailureMessageFactory::loginCanceledMessage());
  }
  std::expected<std::optional<QString>, ShareError> mediaGroupId = lookupMediaGroupId();
  if (!mediaGroupId) return std::unexpected(mediaGroupId.error());
  shareUpdateProgress(capture, profile, kProgressSignedIn, 0, 1);

  std::optional<UploadResult> upload;
  // Only the account that owns the media set may hand out its link again; a record from before
  // the owner was kept leaves that to the service, which answers for its own sets only.
  const bool sameAccount = existingOwner.isEmpty() || existingOwner == hostora.userName();
  if (capture->isAlreadyShared() && *mediaGroupId && !(*mediaGroupId)->isEmpty() &&
      !existingMediaSet.isEmpty() && sameAccount) {
    const auto link = mHostoraServer->getURLStringForMediaSet(existingMediaSet, **mediaGroupId);
    if (!link && link.error().code != kMediaSetNotFound) return serviceFailure(link.error());
    if (link && *link && !(*link)->isEmpty()) upload = UploadResult{**link, existingMediaSet};
  }

  if (!upload) {
    if (!*mediaGroupId) {
      if (hostora.destinationFolder() != kVeskFolder) {
        return std::unexpected(
            HostoraShareMessages::mediaGroupNotFoundMessage(hostora.destinationFolder()));
      }
      const std::expected<QString, ShareError> created = createMediaGroup(capture, profile);
      if (!created) return std::unexpected(created.error());
      *mediaGroupId = *created;
    }
    const auto uploaded = uploadCapture(capture, profile, **mediaGroupId);
    if (!uploaded) return std::unexpected(uploaded.error());
    upload = *uploaded;
  }

  if (hostora.userEmailAddress() == MasterHostoraInfo::sharedMasterInfo().defaultEmailAddress())
    HostoraOMatic::verifyVeskFolderTemplateForUser(hostora.userName(), *mHostoraServer);

  if (!upload) return std::unexpected(HostoraShareMessages::noLinkMessage());
  if (capture->isVideo()) storePlayerData(*capture, upload->mediaSetId);
  capture->setUrl(resultText(*upload, **mediaGroupId));
  storeCommentSettings(upload->mediaSetId);
  capture->setProfileSpecificInfo(
      {{kMediaSetId, upload->mediaSetId}, {kMediaSetOwner, hostora.userName()}});
  shareCompletedSuccessfully(capture, profile);
  return {};
}

std::expected<std::optional<QString>, ShareError> HostoraShareHandler2::lookupMediaGroupId() {
  const QString title = mHostoraProfile->destinationFolder() == kMyLibrary
                            ? QStringLiteral("Default")
                            : mHostoraProfile->destinationFolder();
  const auto group = mHostoraServer->findMediaGroupByUser(
      mHostoraProfile->userName(), title, RESTCallOptions::withTimeOut(timeoutGetInfoSeconds));
  // A look-up that failed says nothing about the folder: making one now could make a second.
  if (!group) return serviceFailure(group.error());
  if (*group && (*group)->isEmpty()) return std::nullopt;
  return *group;
}

std::expected<QString, ShareError> HostoraShareHandler2::createMediaGroup(
    const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  const HostoraResult<QString> group =
      HostoraOMatic::createFolder(mHostoraProfile->destinationFolder(), *mHostoraServer);
  if (!group) return serviceFailure(group.error());
  if (group->isEmpty()) return serviceFailure(RESTError{});
  shareUpdateProgress(capture, profile, kProgressFolderMade, 0, 1);
  facade().setDefaultTemplateForFolder(*group, mHostoraProfile->userEmailAddress(),
                                       *mHostoraServer);
  shareUpdateProgress(capture, profile, kProgressTemplateSet, 0, 1);
  return *group;
}

std::expected<std::optional<HostoraShareHandler2::UploadResult>, ShareError>
HostoraShareHandler2::uploadCapture(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                                    const QString &mediaGroupId) {
  const QVariantMap progressId = UploadProgress::idFor(capture, profile);
  // The service names no set it made but through the create's reply, so there is nothing to look
  // up: the set is journalled as soon as it is named.
  journalUploadStarting(capture, profile, {});
  const HostoraUploadResult mediaSet = mHostoraServer->uploadFile(
      capture->filePath(), validateAndCorrectFilename(capture->title()), capture->size(),
      mediaGroupId, this, progressId, kUploadRange, RESTCallOptions::withTimeOut(timeoutUploadSeconds),
      [this](const QString &made) { journalRemoteCopy({{kMediaSetId, made}}); });
  if (!mediaSet) {
    if (!mediaSet.error())
      return std::unexpected(ShareFailureMessageFactory::uploadCanceledMessage());
    return serviceFailure(*mediaSet.error());
  }
  const auto link = mHostoraServer->getURLStringForMediaSet(*mediaSet, mediaGroupId);
  if (link && *link && !(*link)->isEmpty()) return UploadResult{**link, *mediaSet};
  // A set whose link the share cannot hand out would stay online unseen, and a retry would upload
  // a second copy: take it down before the share fails.
  if (const HostoraResult<void> deleted = mHostoraServer->deleteMediaSet(
          *mediaSet, RESTCallOptions::withTimeOut(timeoutDeleteSeconds));
      !deleted) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                    "Hostora: media set without a link not deleted (code %d)",
                    deleted.error().code);
  }
  if (!link) return serviceFailure(link.error());
  return std::nullopt;
}

QString HostoraShareHandler2::resultText(const UploadResult &upload, const QString &mediaGroupId) {
  if (!mHostoraProfile->isEmbed()) return facade().removeWWWFromLink(upload.url);
  const auto embed = mHostoraServer->getEmbedCodeStringForMediaSet(
      upload.mediaSetId, mediaGroupId, RESTCallOptions::withTimeOut(timeoutGetInfoSeconds));
  if (embed && *embed && !(*embed)->isEmpty()) return **embed;
  return HostoraShareMessages::noEmbedCodeNote();
}

void HostoraShareHandler2::storePlayerData(const CaptureInfo &capture, const QString &mediaSetId) {
  const QByteArray data =
      VeskHostoraRDTGenerator::rdtDataStringForVideoFileIsMP4(capture.isMP4()).toUtf8();
  if (const auto stored =
          mHostoraServer->setRdtData(data, mediaSetId, HostoraOMatic::kRdtControllerLocation,
                                      RESTCallOptions::withTimeOut(timeoutUploadSeconds));
      !stored) {
    HVLogWithPrefix(LogCategory::Sharing, "Hostora: player data not stored (code %d)",
                    stored.error().code);
  }
}

void HostoraShareHandler2::storeCommentSettings(const QString &mediaSetId) {
  const auto options = RESTCallOptions::withTimeOut(timeoutGetInfoSeconds);
  const bool allow = mHostoraProfile->allowCommenting();
  // Failures leave the service's defaults; the share goes on.
  (void)mHostoraServer->setIsCommentEnabled(allow, mediaSetId, options);
  (void)mHostoraServer->setIsCommentVisible(allow, mediaSetId, options);
  (void)mHostoraServer->setIsCommentEmailNotificationEnabled(
      mHostoraProfile->emailCommentingNotifications(), mediaSetId, options);
}

// --- Shares in flight ----------------------------------------------------------------------------

std::expected<void, ShareError> HostoraShareHandler2::removeRemoteCopy(const QVariantMap &identity,
                                                                       const Profile::Ptr &profile,
                                                                       std::stop_token stop) {
  auto hostora = std::dynamic_pointer_cast<HostoraProfile>(profile);
  if (!hostora) return std::unexpected(DeleteFailureMessageFactory::unknownErrorMessage());
  // The running share's sign-in, else one without the user (the auth code, the keyring).
  if (!mHostoraServer || mHostoraServer->authCode().isEmpty()) {
    mHostoraProfile = hostora;
    mFacade.reset();
    const std::expected<bool, ShareError> signedIn = login();
    if (!signedIn) return std::unexpected(signedIn.error());
    if (!*signedIn) return std::unexpected(DeleteFailureMessageFactory::loginCancelledMessage());
  }
  const std::stop_token before = mHostoraServer->stopToken();
  mHostoraServer->setStopToken(std::move(stop));
  const HostoraResult<void> deleted = mHostoraServer->deleteMediaSet(
      identity.value(kMediaSetId).toString(), RESTCallOptions::withTimeOut(timeoutDeleteSeconds));
  mHostoraServer->setStopToken(before);
  if (deleted || deleted.error().code == kMediaSetNotFound) return {};
  return std::unexpected(HostoraShareMessages::deleteCallFailed(deleted.error()));
}

// --- Delete --------------------------------------------------------------------------------------

void HostoraShareHandler2::deleteWithProfile(const CaptureInfo::Ptr &capture,
                                             const Profile::Ptr &profile) {
  mHostoraProfile = std::dynamic_pointer_cast<HostoraProfile>(profile);
  if (!mHostoraProfile) {
    deleteFailed(capture, profile, DeleteFailureMessageFactory::unknownErrorMessage());
    return;
  }
  mFacade.reset();
  const std::expected<bool, ShareError> signedIn = login();
  if (!signedIn) {
    // A sign-in the service answered wrongly is the delete's own unknown failure; one that could
    // not reach the service or the keyring, the sharing core's.
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "Hostora delete failed: %s",
                    qUtf8Printable(signedIn.error().message));
    deleteFailed(capture, profile,
                 signedIn.error().kind == ShareError::Kind::Unknown
                     ? DeleteFailureMessageFactory::unknownErrorMessage()
                     : ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  if (!*signedIn) {
    deleteFailed(capture, profile, DeleteFailureMessageFactory::loginCancelledMessage());
    return;
  }
  const std::expected<void, ShareError> deleted = deleteSignedIn(capture);
  if (deleted) {
    deleteCompletedSuccessfully(capture, profile);
  } else {
    deleteFailed(capture, profile, deleted.error());
  }
}

std::expected<void, ShareError> HostoraShareHandler2::deleteSignedIn(
    const CaptureInfo::Ptr &capture) {
  const QString mediaSetId = capture->profileSpecificInfo().value(kMediaSetId).toString();
  const HostoraResult<void> deleted =
      mHostoraServer->deleteMediaSet(mediaSetId, RESTCallOptions::withTimeOut(timeoutDeleteSeconds));
  if (deleted) return {};
  HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "Hostora delete failed: code %d",
                  deleted.error().code);
  // An expired account and a proxy that wants a login have messages of their own.
  if (deleted.error().code == HostoraErrorCode::kAccountExpired ||
      deleted.error().transfer.proxyRefused()) {
    return std::unexpected(HostoraShareMessages::deleteCallFailed(deleted.error()));
  }
  // Gone already counts as deleted; the folder look-up only narrows the question.
  const std::optional<QString> mediaGroupId = lookupMediaGroupId().value_or(std::nullopt);
  const HostoraResult<QVariantMap> info = mHostoraServer->getInfoForMediaSet(
      mediaSetId, mediaGroupId.value_or(QString()), RESTCallOptions::withTimeOut(timeoutGetInfoSeconds));
  if (!info && info.error().code == kMediaSetNotFound) return {};
  return std::unexpected(HostoraShareMessages::deleteCallFailed(deleted.error()));
}

// --- Folder list ---------------------------------------------------------------------------------

std::expected<std::optional<QVariantList>, ShareError>
HostoraShareHandler2::getFolderListForProfile(const std::shared_ptr<HostoraProfile> &profile) {
  mFacade.reset();
  const auto userId = facade().userIdFromEmail(profile->userEmailAddress());
  if (!userId) {
    if (const auto failed =
            unreachable(userId.error(), ShareFailureMessageFactory::internetNotFoundMessage()))
      return std::unexpected(*failed);
  }
  const std::expected<bool, ShareError> signedIn = storeProfileAndLogin(profile);
  if (!signedIn) return std::unexpected(signedIn.error());
  if (!*signedIn) return std::nullopt;
  profile->setAuthCode(mHostoraServer->authCode());
  if (!userId) return std::nullopt;
  const HostoraResult<QVariantList> folders =
      mHostoraServer->getMediaGroupInfoListAscendingByTitleForUser(*userId);
  if (!folders) return std::nullopt;
  return *folders;
}

}  // namespace vesk
