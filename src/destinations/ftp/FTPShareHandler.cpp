/*
 * Uploads a capture to an FTP or SFTP folder and removes it again, all through CurlConnection.
 * share(), deleteWithProfile() and removeRemoteCopy() each first get a connection from
 * newConnectionForProfile(), which tries the keyring's password and then the login window until
 * the server stops refusing; the windows run through MainThread::askUser while this thread waits.
 * share() picks the remote name (the remembered one on a re-share, else one built from the title
 * and made free by uniqueName()) and stores it in the capture and the journal before the upload.
 * During the upload, mPendingCapture and mPendingProfile let the delegate callback turn byte
 * counts into progress, and result codes become user messages through FTPShareMessages.
 */
#include "destinations/ftp/FTPShareHandler.h"

#include <QFileInfo>

#include "destinations/ftp/FTPHostKeyDialog.h"
#include "destinations/ftp/FTPLoginController.h"
#include "destinations/ftp/FTPProfile.h"
#include "destinations/ftp/FTPShareMessages.h"
#include "log/HVLog.h"
#include "platform/MainThread.h"
#include "sharing/CodeTemplate.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharing/PasswordKeeper.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {

namespace {

using Result = CurlConnectionResult;

// Rounds to a whole number with no decimals and pads to at least two characters, so 1920.4 gives
// "1920" and 5.0 gives " 5".
QString dimensionText(qreal value) { return QString::asprintf("%2.0f", value); }

// The title's name with "-<n>" before its extension.
QString suffixedName(const QString &name, unsigned suffix) {
  // The last dot counts, so "a.tar.gz" with 2 gives "a.tar-2.gz"; no dot, or only a leading one as
  // in ".hidden", puts the suffix at the end: ".hidden-2".
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot <= 0) return QStringLiteral("%1-%2").arg(name).arg(suffix);
  return QStringLiteral("%1-%2%3").arg(name.left(dot)).arg(suffix).arg(name.mid(dot));
}

}  // namespace

// Empty prompts fall back to the real login window and host-key dialog.
FTPShareHandler::FTPShareHandler(LoginPrompt loginPrompt, KnownHosts::Prompt hostKeyPrompt)
    : mLoginPrompt(loginPrompt ? std::move(loginPrompt) : LoginPrompt(&FTPLoginController::run)),
      mHostKeyPrompt(hostKeyPrompt ? std::move(hostKeyPrompt)
                                   : KnownHosts::Prompt(&FTPHostKeyDialog::ask)) {}

FTPShareHandler::~FTPShareHandler() = default;

QString FTPShareHandler::validateAndCorrectFilename(const QString &title) const {
  // The blank is in the set too, so "My shot: 1" becomes "My_shot__1"; the swap is per UTF-16
  // unit, and surrogate halves are not controls, so they stay.
  static const QString replaced = QStringLiteral("\\/:*?\"<>| ");
  QString valid = title;
  for (QChar &c : valid)
    if (replaced.contains(c) || c.category() == QChar::Other_Control) c = u'_';
  return valid;
}

CurlConnectionSettings FTPShareHandler::connectionSettings(const FTPProfile &profile,
                                                           const QString &password,
                                                           KnownHosts::Prompt hostKeyPrompt) {
  CurlConnectionSettings settings;
  // Undefined maps to FTP here; newConnectionForProfile() refuses such a profile before it gets
  // this far.
  settings.protocol = profile.ftpType() == FTPProfile::Type::SFTP
                          ? CurlConnectionSettings::Protocol::SFTP
                          : CurlConnectionSettings::Protocol::FTP;
  settings.host = profile.host();
  settings.port = profile.portNumber();
  settings.folder = profile.path();
  settings.userName = profile.userName();
  settings.password = password;
  // Without a prompt the settings keep their default host-key prompt; the wrapper is built with an
  // empty stop token.
  if (hostKeyPrompt) settings.hostKeyPrompt = hostKeyQuestion(std::move(hostKeyPrompt));
  return settings;
}

KnownHosts::Prompt FTPShareHandler::hostKeyQuestion(KnownHosts::Prompt prompt,
                                                    std::stop_token stop) {
  return [prompt = std::move(prompt), stop = std::move(stop)](const HostKeyInfo &key) {
    // Starts false, so when askUser never runs the prompt, the key counts as not trusted.
    bool trusted = false;
    MainThread::askUser([&] { trusted = prompt(key); }, stop);
    return trusted;
  };
}

std::optional<QString> FTPShareHandler::testConnection(const CurlConnectionSettings &settings) {
  Result result = Result::Failed;
  // The first open's result is kept; the four results named next already say what to fix.
  if (CurlConnection::open(settings, &result)) return std::nullopt;
  if (result == Result::NotFound || result == Result::LoginDenied ||
      result == Result::HostKeyChanged || result == Result::HostKeyNotTrusted)
    return FTPShareMessages::testMessageForResult(result);
  // Anything else: a server that is there without the folder has no such folder.
  CurlConnectionSettings serverOnly = settings;
  // Retried against the bare server, with the host cut at its first '/' ("example.com/pub" becomes
  // "example.com"): if that opens, the folder was the fault.
  serverOnly.folder.clear();
  serverOnly.host = settings.host.section(u'/', 0, 0);
  if (CurlConnection::open(serverOnly, &result))
    return FTPShareMessages::testMessageForResult(Result::NotFound);
  return FTPShareMessages::testMessageForResult(result);
}

std::optional<FTPLoginInformation> FTPShareHandler::promptUserToLogIntoProfile(
    const FTPProfile &profile, bool refused) {
  // Starts from the last answer, so its password is offered again, while the user name and keyring
  // choice come from the profile.
  FTPLoginInformation prefill = mLoginInformation.value_or(FTPLoginInformation{});
  prefill.refused = refused;
  prefill.userName = profile.userName();
  prefill.shouldStorePasswordInKeychain = profile.storePasswordInKeychain();
  std::optional<FTPLoginInformation> answer;
  // Not asked once the program is ending: the login is cancelled.
  MainThread::askUser([&] { answer = mLoginPrompt(prefill); });
  // A cancel stores nothing, so the next window starts without the old answers.
  mLoginInformation = answer;
  return answer;
}

std::expected<std::unique_ptr<CurlConnection>, ShareError> FTPShareHandler::newConnectionForProfile(
    FTPProfile &profile, Purpose purpose) {
  const auto loginCancelled = [purpose] {
    return purpose == Purpose::Share ? ShareFailureMessageFactory::loginCanceledMessage()
                                     : DeleteFailureMessageFactory::loginCancelledMessage();
  };
  CurlConnection::StopCheck stop;
  // Only a share can be cancelled; deletes open without a stop check.
  if (purpose == Purpose::Share) stop = [this] { return shareShouldCancel(); };
  if (profile.ftpType() == FTPProfile::Type::Undefined)
    return std::unexpected(
        *FTPShareMessages::errorForResult(Result::Failed, profile.host(), profile.userName()));

  // Starts as LoginDenied so the loop below runs when no stored password was tried.
  Result result = Result::LoginDenied;
  bool tried = false;
  std::unique_ptr<CurlConnection> connection;
  if (profile.storePasswordInKeychain()) {
    const auto stored =
        PasswordKeeper::passwordForSignIn(profile.keychainHost(), profile.userName(),
                                          FTPProfile::kKeychainShareType);
    if (!stored) return std::unexpected(ShareFailureMessageFactory::keychainFailureMessage());
    // An empty keyring entry leaves tried false, so the first window does not say the password was
    // refused.
    if (*stored) {
      tried = true;
      connection = CurlConnection::open(connectionSettings(profile, **stored, mHostKeyPrompt),
                                        &result, stop);
    }
  }
  // Asked again for as long as the server refuses what the user types; any other failure ends it.
  // Without the user (settling what an earlier share left) a missing password ends it at once.
  while (!connection && result == Result::LoginDenied) {
    if (!mayAskUser()) return std::unexpected(loginCancelled());
    const auto answer = promptUserToLogIntoProfile(profile, tried);
    tried = true;
    if (!answer) return std::unexpected(loginCancelled());
    profile.setUserName(answer->userName);
    profile.setStorePasswordInKeychain(answer->shouldStorePasswordInKeychain);
    // Checked after the window closes, since the user may have cancelled the share while it was
    // open.
    if (stop && stop()) return std::unexpected(ShareFailureMessageFactory::uploadCanceledMessage());
    connection = CurlConnection::open(connectionSettings(profile, answer->password, mHostKeyPrompt),
                                      &result, stop);
    // Saved only once the server accepted it, never for a refused password.
    if (connection && profile.storePasswordInKeychain()) {
      // A failure is logged by the keyring layer; the share goes on with the login that worked.
      (void)PasswordKeeper::savePasswordToKeychain(answer->password, profile.keychainHost(),
                                                   profile.userName(),
                                                   FTPProfile::kKeychainShareType);
    }
  }
  // Reached on a non-login failure or on a connection that did not open; the message is built from
  // the last result.
  if (!connection)
    return std::unexpected(
        *FTPShareMessages::errorForResult(result, profile.host(), profile.userName()));
  return connection;
}

std::expected<QString, Result> FTPShareHandler::uniqueName(CurlConnection &connection,
                                                           const QString &name) {
  // Suffix 0 is the name itself, so 1000 names are tried in all. If "shot.png" and "shot-1.png"
  // exist and "shot-2.png" is NotFound, the result is "shot-2.png".
  for (unsigned suffix = 0; suffix <= kMaxNameSuffix; ++suffix) {
    const QString candidate = suffix == 0 ? name : suffixedName(name, suffix);
    const Result exists = connection.remoteNameExists(candidate);
    if (exists == Result::NotFound) return candidate;
    // A failed check ends the search instead of being taken as a free name.
    if (exists != Result::OK) return std::unexpected(exists);
  }
  return std::unexpected(Result::RemoteFileExists);
}

QString FTPShareHandler::generateEmbedCode(const CaptureInfo &capture, const QString &fileName,
                                           const FTPProfile &profile) {
  // An empty result leaves the capture's URL empty.
  if (!profile.isEmbed()) return {};
  return CodeTemplate::fill(
      capture.isVideo() ? profile.videoEmbedCode() : profile.imageEmbedCode(),
      {{QStringLiteral("[filename]"), fileName},
       {QStringLiteral("[width]"), dimensionText(capture.size().width())},
       {QStringLiteral("[height]"), dimensionText(capture.size().height())}});
}

void FTPShareHandler::share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  const auto ftpProfile = std::dynamic_pointer_cast<FTPProfile>(profile);
  if (!ftpProfile) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  // Shows the share as started (0 of 1) before the login, which may wait on the user.
  shareUpdateProgress(capture, profile, 0, 0, 1);
  auto opened = newConnectionForProfile(*ftpProfile, Purpose::Share);
  if (!opened) {
    shareFailed(capture, profile, opened.error());
    return;
  }
  CurlConnection &connection = **opened;
  const auto fail = [&](Result result) {
    shareFailed(
        capture, profile,
        *FTPShareMessages::errorForResult(result, ftpProfile->host(), ftpProfile->userName()));
  };

  QVariantMap info = capture->profileSpecificInfo();
  // A name is reused only on a re-share; a fresh capture always gets a new one.
  if (!capture->isAlreadyShared()) info.remove(kFileName);
  QString name = info.value(kFileName).toString();
  if (!CurlConnection::isValidRemoteName(name)) name.clear();
  bool upload = true;
  // On a re-share the file still on the server is kept and nothing is uploaded; if it is gone, it
  // is uploaded again under the same name when that name is still free.
  if (capture->isAlreadyShared() && !name.isEmpty()) {
    const Result exists = connection.remoteNameExists(name);
    if (exists != Result::OK && exists != Result::NotFound) return fail(exists);
    upload = exists == Result::NotFound;
  }
  if (upload) {
    if (name.isEmpty()) {
      const QString title =
          capture->title().isEmpty() ? QStringLiteral("Untitled") : capture->title();
      // The extension comes from the file on disk, else the capture's file type: title "My shot"
      // with "/tmp/a.png" gives "My_shot.png".
      QString extension = QFileInfo(capture->filePath()).suffix();
      if (extension.isEmpty()) extension = capture->fileType();
      name = validateAndCorrectFilename(title) +
             (extension.isEmpty() ? QString() : u'.' + validateAndCorrectFilename(extension));
    }
    const auto unique = uniqueName(connection, name);
    if (!unique) return fail(unique.error());
    name = *unique;
    // Stored in the capture before the upload, so a later delete or re-share finds the name even
    // if the upload fails.
    info.insert(kFileName, name);
    capture->setProfileSpecificInfo(info);

    mPendingCapture = capture;
    mPendingProfile = profile;
    // -1 lets the first report, even 0%, through.
    mLastReportedPercent = -1;
    connection.setDelegate(this);
    // The name is known before a byte goes: what a kill leaves under it or its partial name is
    // removed at the next start. One write of the journal: each costs its file two syncs.
    journalUploadStarting(capture, profile, {}, {{kFileName, name}});
    Result uploaded = connection.uploadLocalFilePath(capture->filePath(), name);
    // Cleared before any return below, so progress callbacks never refer to a finished share.
    connection.setDelegate(nullptr);
    mPendingCapture.reset();
    mPendingProfile.reset();
    // An upload that completed while a cancel was requested is treated as cancelled too.
    if (uploaded == Result::Cancelled || (uploaded == Result::OK && shareShouldCancel())) {
      // The connection removed what arrived under the partial name; a file that got its name
      // before the cancel was seen goes too. The cancel no longer stops these two requests.
      connection.setStopCheck({});
      if (connection.remoteNameExists(name) == Result::OK) connection.deleteRemoteFilename(name);
      uploaded = Result::Cancelled;
    }
    // The journal entry stays whenever either check fails or finds a file, so the clean-up at the
    // next start still removes it.
    if (uploaded != Result::OK) {
      // Nothing left under either name: the journal has nothing to remove later.
      if (connection.remoteNameExists(name) == Result::NotFound &&
          connection.remoteNameExists(CurlConnection::partialNameFor(name)) == Result::NotFound)
        journalNothingArrived();
      return fail(uploaded);
    }
    const QString folder = ftpProfile->path();
    // Replaces the whole map with the two keys. With folder "pub" or "pub/", "shot.png" gives
    // "pub/shot.png"; with no folder, just "shot.png".
    info = {{kUploadedPath,
             folder.isEmpty() ? name : (folder.endsWith(u'/') ? folder : folder + u'/') + name},
            {kFileName, name}};
    capture->setProfileSpecificInfo(info);
  }
  // Also reached when a re-share skipped the upload; the URL is the embed code or empty.
  capture->setUrl(generateEmbedCode(*capture, name, *ftpProfile));
  // The connection is closed before success is reported.
  opened->reset();
  shareCompletedSuccessfully(capture, profile);
}

void FTPShareHandler::deleteWithProfile(const CaptureInfo::Ptr &capture,
                                        const Profile::Ptr &profile) {
  const auto ftpProfile = std::dynamic_pointer_cast<FTPProfile>(profile);
  if (!ftpProfile) {
    deleteFailed(capture, profile, DeleteFailureMessageFactory::unknownErrorMessage());
    return;
  }
  auto opened = newConnectionForProfile(*ftpProfile, Purpose::Delete);
  if (!opened) {
    deleteFailed(capture, profile, opened.error());
    return;
  }
  // Only the last path segment is used; the connection is already in the profile's folder.
  const QString name =
      capture->profileSpecificInfo().value(kUploadedPath).toString().section(u'/', -1);
  // Only a name the server says is not there counts as deleted; a check that failed does not.
  const Result exists = CurlConnection::isValidRemoteName(name) ? (*opened)->remoteNameExists(name)
                                                                : Result::NotFound;
  const bool deleted =
      exists == Result::NotFound ||
      (exists == Result::OK && (*opened)->deleteRemoteFilename(name) == Result::OK);
  opened->reset();
  if (deleted) {
    deleteCompletedSuccessfully(capture, profile);
  } else {
    deleteFailed(capture, profile, FTPShareMessages::ftpDeleteFailedMessage(capture->title()));
  }
}

std::expected<void, ShareError> FTPShareHandler::removeRemoteCopy(const QVariantMap &identity,
                                                                  const Profile::Ptr &profile,
                                                                  std::stop_token stop) {
  const auto ftpProfile = std::dynamic_pointer_cast<FTPProfile>(profile);
  if (!ftpProfile) return std::unexpected(DeleteFailureMessageFactory::unknownErrorMessage());
  // The identity carries the name stored in the journal before the upload; an invalid one leaves
  // nothing to remove.
  const QString name = identity.value(kFileName).toString();
  if (!CurlConnection::isValidRemoteName(name)) return {};
  auto opened = newConnectionForProfile(*ftpProfile, Purpose::Delete);
  if (!opened) return std::unexpected(opened.error());
  CurlConnection &connection = **opened;
  // The caller's stop token can end each request below.
  connection.setStopCheck([stop] { return stop.stop_requested(); });
  for (const QString &left : {name, CurlConnection::partialNameFor(name)}) {
    const Result exists = connection.remoteNameExists(left);
    if (exists == Result::NotFound) continue;
    // The first failure stops the loop and its message names the file that was left.
    if (exists != Result::OK || connection.deleteRemoteFilename(left) != Result::OK)
      return std::unexpected(FTPShareMessages::ftpDeleteFailedMessage(left));
  }
  return {};
}

void FTPShareHandler::connectionDidUploadByteCount(CurlConnection &, std::uint64_t bytesSent,
                                                   std::uint64_t totalBytes) {
  // A zero total would divide by zero; reports also stop once a cancel is requested.
  if (shareShouldCancel() || !mPendingCapture || totalBytes == 0) return;
  // 512 of 2048 bytes gives 25.0; later calls stay silent until the whole number reaches 26.
  const float progress = float(double(bytesSent) * 100.0 / double(totalBytes));
  // libcurl calls many times a second; the upload window moves by whole percents.
  if (int(progress) == mLastReportedPercent) return;
  mLastReportedPercent = int(progress);
  shareUpdateProgress(mPendingCapture, mPendingProfile, progress, qint64(bytesSent),
                      qint64(totalBytes));
}

}  // namespace vesk
