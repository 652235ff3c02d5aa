#include "destinations/evernote/EvernoteShareHandler.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <cstdint>
#include <limits>

#include "destinations/evernote/EvernoteClient.h"
#include "destinations/evernote/EvernoteServiceSettings.h"
#include "log/HVLog.h"
#include "platform/GuardedFileRead.h"
#include "platform/MainThread.h"
#include "platform/UserDefaults.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharingsetup/LoginWindowController.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {

namespace {

constexpr int kMaxTitleLength = 255;
const QString kPngMimeType = QStringLiteral("image/png");

QString profileName() { return EvernoteProfile::staticProfileClass().profileName; }

QString fromStdString(const std::string &text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string toStd(const QByteArray &bytes) {
  return std::string(bytes.constData(), size_t(bytes.size()));
}

void logFailure(const char *format, const EvernoteFailure &failure) {
  HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, format,
                  failure.description.toUtf8().constData());
}

// The share's failure for a failed call: a cancel is the cancel, anything else the unknown error.
ShareError shareFailure(const EvernoteFailure &failure) {
  return failure.kind == EvernoteFailure::Kind::Cancelled
             ? ShareFailureMessageFactory::uploadCanceledMessage()
             : ShareFailureMessageFactory::unknownErrorMessage();
}

}  // namespace

// --- Note parts ----------------------------------------------------------------------------------

const edam::Notebook *EvernoteShareHandler::notebookFromArray(
    const std::vector<edam::Notebook> &notebooks, const QString &name) {
  for (const edam::Notebook &notebook : notebooks) {
    if (fromStdString(notebook.name) == name) return &notebook;
  }
  return nullptr;
}

QByteArray EvernoteShareHandler::hashMD5(const QByteArray &data) {
  return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

QString EvernoteShareHandler::hashDataAsHexString(const QByteArray &data) {
  return QString::fromLatin1(hashMD5(data).toHex());
}

QString EvernoteShareHandler::noteTitle(const QString &captureTitle) {
  QString title = captureTitle;
  for (QChar &c : title) {
    const auto category = c.category();
    if (category == QChar::Other_Control || category == QChar::Separator_Line ||
        category == QChar::Separator_Paragraph) {
      c = QLatin1Char(' ');
    }
  }
  title = title.trimmed();
  if (title.size() > kMaxTitleLength) {
    int cut = kMaxTitleLength;
    if (title.at(cut - 1).isHighSurrogate()) --cut;  // never half a character
    title = title.left(cut).trimmed();
  }
  return title.isEmpty() ? QStringLiteral("Untitled") : title;
}

QString EvernoteShareHandler::noteContent(const QString &hexHash) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">\n"
             "<en-note><en-media type=\"%1\" hash=\"%2\"/></en-note>")
      .arg(kPngMimeType, hexHash);
}

// --- Cancel --------------------------------------------------------------------------------------

std::stop_token EvernoteShareHandler::beginCancellableOperation() {
  std::lock_guard lock(mMutex);
  mCancel = std::stop_source();
  // A cancel that came before the share's first call still counts; a delete has none to count.
  if (currentlySharing() && shareShouldCancel()) mCancel.request_stop();
  return mCancel.get_token();
}

void EvernoteShareHandler::cancelShare() {
  ShareHandlerBase::cancelShare();
  std::lock_guard lock(mMutex);
  mCancel.request_stop();
  MainThread::run([window = mLoginWindow] {
    if (window) window->reject();
  });
}

// --- Sign-in -------------------------------------------------------------------------------------

std::optional<EvernoteShareHandler::Credentials> EvernoteShareHandler::login(
    EvernoteProfile &profile) {
  std::optional<Credentials> entered;
  MainThread::run(
      [&] {
        auto controller = LoginWindowController::initWithLayout(
            *EvernoteProfile::staticProfileClass().loginWindow);
        if (!controller) return;
        if (!profile.userName().isEmpty()) controller->setEmailAddressValue(profile.userName());
        controller->setUseKeychain(profile.shouldStorePasswordInKeychain());
        {
          std::lock_guard lock(mMutex);
          if (shareShouldCancel() && currentlySharing()) return;
          mLoginWindow = controller->window();
        }
        controller->window()->raise();
        controller->window()->activateWindow();
        const int code = controller->runModal();
        {
          std::lock_guard lock(mMutex);
          mLoginWindow.clear();
        }
        if (code != LoginWindowController::OK) return;
        entered = Credentials{controller->emailAddress().trimmed(), controller->password(), false,
                              controller->useKeychain()};
      },
      MainThread::Wait::Yes);
  if (!entered) return std::nullopt;
  if (profile.shouldStorePasswordInKeychain() != entered->storeWhenAccepted)
    profile.setShouldStorePasswordInKeychain(entered->storeWhenAccepted);
  if (!entered->userName.isEmpty() && profile.userName() != entered->userName)
    profile.setUserName(entered->userName);
  return entered;
}

std::expected<EvernoteShareHandler::Session, ShareError> EvernoteShareHandler::signIn(
    EvernoteClient &client, EvernoteProfile &profile, const ShareError &loginCancelled) {
  bool keyringTried = false;
  for (;;) {
    std::optional<Credentials> credentials;
    if (!keyringTried && profile.shouldStorePasswordInKeychain() && !profile.userName().isEmpty()) {
      keyringTried = true;
      const PasswordKeeper::Lookup stored = passwordForHost({}, profile.userName(), profileName());
      if (!stored) return std::unexpected(ShareFailureMessageFactory::keychainFailureMessage());
      if (*stored) credentials = Credentials{profile.userName(), **stored, true, false};
    }
    keyringTried = true;
    if (!credentials) {
      credentials = login(profile);
      if (!credentials) return std::unexpected(loginCancelled);
      // A name left empty is no account: ask again.
      if (credentials->userName.isEmpty()) continue;
    }

    const auto result = client.authenticate(credentials->userName, credentials->password);
    if (!result) {
      logFailure("Exception: %s", result.error());
      // A stored password the service refuses asks the user once; one typed in ends the share.
      if (result.error().kind == EvernoteFailure::Kind::Refused && credentials->fromKeychain)
        continue;
      return std::unexpected(shareFailure(result.error()));
    }
    if (result->authenticationToken.empty()) continue;
    if (credentials->storeWhenAccepted) {
      (void)savePassword(credentials->password, {}, credentials->userName, profileName());
    }
    return Session{result->authenticationToken, fromStdString(result->user.shardId)};
  }
}

// --- Share ---------------------------------------------------------------------------------------

std::expected<QString, ShareError> EvernoteShareHandler::createNote(const CaptureInfo &capture,
                                                                    EvernoteProfile &profile) {
  const auto settings = EvernoteServiceSettings::fromUserDefaults(UserDefaults::standard());
  if (!settings) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "Evernote: %s",
                    settings.error().description.toUtf8().constData());
    return std::unexpected(ShareFailureMessageFactory::unknownErrorMessage());
  }
  QFile file(capture.filePath());
  if (!GuardedFileRead::open(file) || file.size() > std::numeric_limits<int32_t>::max()) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "Evernote: cannot read %s",
                    capture.filePath().toUtf8().constData());
    return std::unexpected(ShareFailureMessageFactory::unknownErrorMessage());
  }
  const QByteArray bytes = file.readAll();
  if (bytes.size() != file.size()) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "Evernote: cannot read %s",
                    capture.filePath().toUtf8().constData());
    return std::unexpected(ShareFailureMessageFactory::unknownErrorMessage());
  }

  EvernoteClient client(*settings, beginCancellableOperation());
  const auto session = signIn(client, profile, ShareFailureMessageFactory::unknownErrorMessage());
  // A sign-in window closed by the cancel is the cancel.
  if (shareShouldCancel())
    return std::unexpected(ShareFailureMessageFactory::uploadCanceledMessage());
  if (!session) return std::unexpected(session.error());

  const auto notebooks = client.listNotebooks(session->token, session->shardId);
  if (!notebooks) {
    logFailure("Exception when getting notebooks: %s", notebooks.error());
    return std::unexpected(shareFailure(notebooks.error()));
  }
  const edam::Notebook *notebook = notebookFromArray(*notebooks, profile.notebook());

  edam::Data data;
  data.__set_bodyHash(toStd(hashMD5(bytes)));
  data.__set_size(static_cast<int32_t>(bytes.size()));
  data.__set_body(toStd(bytes));
  edam::Resource resource;
  resource.__set_data(std::move(data));
  resource.__set_mime(kPngMimeType.toStdString());

  const QString content = noteContent(hashDataAsHexString(bytes));
  edam::Note note;
  note.__set_title(noteTitle(capture.title()).toStdString());
  note.__set_content(content.toStdString());
  note.__set_created(QDateTime::currentMSecsSinceEpoch());
  note.__set_updated(QDateTime::currentMSecsSinceEpoch());
  note.__set_active(true);
  if (notebook) note.__set_notebookGuid(notebook->guid);
  note.__set_resources({std::move(resource)});

  if (shareShouldCancel())
    return std::unexpected(ShareFailureMessageFactory::uploadCanceledMessage());
  const auto stored = client.createNote(session->token, session->shardId, note);
  if (!stored) {
    logFailure("Exception: %s", stored.error());
    return std::unexpected(shareFailure(stored.error()));
  }
  const QString guid = fromStdString(stored->guid);
  HVLogWithPrefix(LogCategory::Sharing, "Created note: %s", guid.toUtf8().constData());
  HVLogWithPrefix(LogCategory::Sharing, "Note content: %s", content.toUtf8().constData());
  return guid;
}

void EvernoteShareHandler::share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  auto evernote = std::dynamic_pointer_cast<EvernoteProfile>(profile);
  if (!evernote) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  // Shared before: the note is there already.
  if (capture->isAlreadyShared() && capture->profileSpecificInfo().contains(kNoteBookGUID)) {
    shareCompletedSuccessfully(capture, profile);
    return;
  }
  const auto guid = createNote(*capture, *evernote);
  if (!guid) {
    shareFailed(capture, profile, guid.error());
    return;
  }
  capture->setProfileSpecificInfo({{kNoteBookGUID, *guid}});
  shareCompletedSuccessfully(capture, profile);
}

// --- Delete --------------------------------------------------------------------------------------

void EvernoteShareHandler::deleteWithProfile(const CaptureInfo::Ptr &capture,
                                             const Profile::Ptr &profile) {
  auto evernote = std::dynamic_pointer_cast<EvernoteProfile>(profile);
  const QString guid = capture->profileSpecificInfo().value(kNoteBookGUID).toString();
  // Never stored in Evernote: nothing to remove there.
  if (guid.isEmpty()) {
    deleteCompletedSuccessfully(capture, profile);
    return;
  }
  const auto settings = EvernoteServiceSettings::fromUserDefaults(UserDefaults::standard());
  if (!evernote || !settings) {
    if (!settings) {
      HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "Evernote: %s",
                      settings.error().description.toUtf8().constData());
    }
    deleteFailed(capture, profile, DeleteFailureMessageFactory::unknownErrorMessage());
    return;
  }
  EvernoteClient client(*settings, beginCancellableOperation());
  const auto session =
      signIn(client, *evernote, DeleteFailureMessageFactory::loginCancelledMessage());
  if (!session) {
    const ShareError::Kind kind = session.error().kind;
    deleteFailed(capture, profile,
                 kind == ShareError::Kind::LoginCancelled || kind == ShareError::Kind::Keychain
                     ? session.error()
                     : DeleteFailureMessageFactory::unknownErrorMessage());
    return;
  }
  const auto deleted = client.deleteNote(session->token, session->shardId, guid);
  // A note already gone (deleted at the service, its trash emptied) is what the user asked for.
  if (deleted || deleted.error().kind == EvernoteFailure::Kind::NotFound) {
    deleteCompletedSuccessfully(capture, profile);
    return;
  }
  logFailure("Exception: %s", deleted.error());
  deleteFailed(capture, profile, DeleteFailureMessageFactory::unknownErrorMessage());
}

}  // namespace vesk
