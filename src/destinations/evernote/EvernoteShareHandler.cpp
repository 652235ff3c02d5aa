/*
 * Shares a capture as a new note holding the image, and deletes that note again, through
 * EvernoteClient. share() calls createNote, which reads the file and signs in through signIn (the
 * keyring password first, then the sign-in window). It then finds the profile's notebook and sends
 * the note, journaling the note's title and creation time beforehand. mSession is held only while
 * a share runs, so findRemoteCopies and removeRemoteCopy reuse it through settlingSession or else
 * sign in anew. deleteWithProfile signs in and removes the note by its stored guid.
 */
#include "destinations/evernote/EvernoteShareHandler.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <cstdint>
#include <limits>

#include "destinations/SignInWindow.h"
#include "destinations/evernote/EvernoteClient.h"
#include "destinations/evernote/EvernoteServiceSettings.h"
#include "destinations/web/ServiceCallFailure.h"
#include "log/HVLog.h"
#include "platform/GuardedFileRead.h"
#include "platform/UserDefaults.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharing/PasswordKeeper.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "sharing/TransferShareError.h"

namespace vesk {

namespace {

// Counted in UTF-16 code units, the units noteTitle cuts by.
constexpr int kMaxTitleLength = 255;
const QString kPngMimeType = QStringLiteral("image/png");
// The journal's look-up values: the note's title and the creation time it was sent with.
const QString kLookupTitle = QStringLiteral("title");
const QString kLookupCreated = QStringLiteral("created");

QString profileName() { return EvernoteProfile::staticProfileClass().profileName; }

// Thrift strings carry UTF-8 bytes; passing the size keeps any embedded NUL.
QString fromStdString(const std::string &text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Copies every byte, NULs included, into the std::string that Thrift fields take.
std::string toStd(const QByteArray &bytes) {
  return std::string(bytes.constData(), size_t(bytes.size()));
}

void logFailure(const char *format, const EvernoteFailure &failure) {
  HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, format,
                  failure.description.toUtf8().constData());
}

// The share's failure for a failed call, in the unknown error's words: the exchange's end says the
// kind (a cancel is the cancel), and of the service's own codes a refused login is one.
ShareError shareFailure(const EvernoteFailure &failure) {
  // Anything that is neither a transfer failure nor an authentication refusal keeps the unknown
  // error's kind.
  ShareError error = ShareFailureMessageFactory::unknownErrorMessage();
  if (failure.kind == EvernoteFailure::Kind::Transfer) {
    return withTransferKind(shareErrorForTransfer(failure.transfer), error);
  }
  if (failure.kind == EvernoteFailure::Kind::Refused &&
      (failure.errorCode == edam::EDAMErrorCode::INVALID_AUTH ||
       failure.errorCode == edam::EDAMErrorCode::AUTH_EXPIRED)) {
    error.kind = ShareError::Kind::AuthenticationRefused;
  }
  return error;
}

}  // namespace

// --- Note parts ----------------------------------------------------------------------------------

const edam::Notebook *EvernoteShareHandler::notebookFromArray(
    const std::vector<edam::Notebook> &notebooks, const QString &name) {
  // Exact, case-sensitive match on the name; if names repeat, the first in the service's order
  // wins, and nullptr leaves the note without a notebookGuid.
  for (const edam::Notebook &notebook : notebooks) {
    if (fromStdString(notebook.name) == name) return &notebook;
  }
  return nullptr;
}

// The raw 16-byte digest, used as the resource's bodyHash; hashDataAsHexString gives its
// 32-character hex form for the ENML.
QByteArray EvernoteShareHandler::hashMD5(const QByteArray &data) {
  return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

QString EvernoteShareHandler::hashDataAsHexString(const QByteArray &data) {
  return QString::fromLatin1(hashMD5(data).toHex());
}

QString EvernoteShareHandler::noteTitle(const QString &captureTitle) {
  QString title = captureTitle;
  // Control characters and line or paragraph separators become spaces, so a title "a\nb" becomes
  // "a b".
  for (QChar &c : title) {
    const auto category = c.category();
    if (category == QChar::Other_Control || category == QChar::Separator_Line ||
        category == QChar::Separator_Paragraph) {
      c = QLatin1Char(' ');
    }
  }
  title = title.trimmed();
  // Trimmed before measuring, so leading or trailing spaces do not use up the limit.
  if (title.size() > kMaxTitleLength) {
    int cut = kMaxTitleLength;
    // If the 255th unit starts a surrogate pair, only 254 units are kept.
    if (title.at(cut - 1).isHighSurrogate()) --cut;  // never half a character
    title = title.left(cut).trimmed();
  }
  // An empty or all-blank capture title gives "Untitled".
  return title.isEmpty() ? QStringLiteral("Untitled") : title;
}

QString EvernoteShareHandler::noteContent(const QString &hexHash) {
  // The only media element names the resource by MIME type and hex MD5, which must match the
  // resource createNote attaches.
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">\n"
             "<en-note><en-media type=\"%1\" hash=\"%2\"/></en-note>")
      .arg(kPngMimeType, hexHash);
}

// --- Sign-in -------------------------------------------------------------------------------------

std::optional<EvernoteShareHandler::Credentials> EvernoteShareHandler::login(
    EvernoteProfile &profile) {
  // When the user may not be asked, no window opens and signIn treats nullopt as the cancel it was
  // given.
  if (!mayAskUser()) return std::nullopt;
  const auto entered =
      SignInWindow::ask(*EvernoteProfile::staticProfileClass().loginWindow, profile.userName(),
                        profile.shouldStorePasswordInKeychain(), shareStopToken());
  if (!entered) return std::nullopt;
  // The keyring choice, and a user name that is non-empty and different, go into the profile so
  // the next share starts from them.
  if (profile.shouldStorePasswordInKeychain() != entered->useKeyring)
    profile.setShouldStorePasswordInKeychain(entered->useKeyring);
  if (!entered->userName.isEmpty() && profile.userName() != entered->userName)
    profile.setUserName(entered->userName);
  // fromKeychain is false, so if the service refuses this password the share ends;
  // storeWhenAccepted follows the user's keyring choice.
  return Credentials{entered->userName, entered->password, false, entered->useKeyring};
}

std::expected<EvernoteShareHandler::Session, ShareError> EvernoteShareHandler::signIn(
    EvernoteClient &client, EvernoteProfile &profile, const ShareError &loginCancelled) {
  // Makes the keyring lookup happen at most once per signIn, so a refused stored password falls
  // through to the window on the next pass.
  bool keyringTried = false;
  for (;;) {
    std::optional<Credentials> credentials;
    if (!keyringTried && profile.shouldStorePasswordInKeychain() && !profile.userName().isEmpty()) {
      keyringTried = true;
      // A failed lookup ends sign-in with the keyring message; a lookup that finds no password
      // leaves credentials empty, so the window asks.
      const PasswordKeeper::Lookup stored =
          PasswordKeeper::passwordForSignIn({}, profile.userName(), profileName());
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

    // Each pass makes one authenticate call, whether the credentials came from the keyring or the
    // window.
    const auto result = client.authenticate(credentials->userName, credentials->password);
    if (!result) {
      logFailure("Exception: %s", result.error());
      // A stored password the service refuses asks the user once; one typed in ends the share.
      if (result.error().kind == EvernoteFailure::Kind::Refused && credentials->fromKeychain)
        continue;
      return std::unexpected(shareFailure(result.error()));
    }
    // A success without a token starts over; the keyring has been tried already, so the window
    // asks again.
    if (result->authenticationToken.empty()) continue;
    // Saved only once the service has accepted it; a failure to save is ignored and does not fail
    // the sign-in.
    if (credentials->storeWhenAccepted) {
      (void)PasswordKeeper::savePasswordToKeychain(credentials->password, {},
                                                   credentials->userName, profileName());
    }
    // The token and the user's shard id together address every later NoteStore call.
    return Session{result->authenticationToken, fromStdString(result->user.shardId)};
  }
}

// --- Share ---------------------------------------------------------------------------------------

std::expected<QString, ShareError> EvernoteShareHandler::createNote(
    const CaptureInfo::Ptr &capture, const std::shared_ptr<EvernoteProfile> &profile) {
  // Read anew for each share, so changed user defaults apply from the next share on.
  const auto settings = EvernoteServiceSettings::fromUserDefaults(UserDefaults::standard());
  if (!settings) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "Evernote: %s",
                    settings.error().description.toUtf8().constData());
    return std::unexpected(ShareFailureMessageFactory::unknownErrorMessage());
  }
  QFile file(capture->filePath());
  // A file over INT32_MAX bytes could not fit the int32 size field of edam::Data.
  if (!GuardedFileRead::open(file) || file.size() > std::numeric_limits<int32_t>::max()) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "Evernote: cannot read %s",
                    capture->filePath().toUtf8().constData());
    return std::unexpected(ShareFailureMessageFactory::unknownErrorMessage());
  }
  const QByteArray bytes = file.readAll();
  // A read shorter than the reported size is refused instead of being sent as a partial image.
  if (bytes.size() != file.size()) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "Evernote: cannot read %s",
                    capture->filePath().toUtf8().constData());
    return std::unexpected(ShareFailureMessageFactory::unknownErrorMessage());
  }

  EvernoteClient client(*settings, shareStopToken());
  // Sign-in passes the unknown-error message as its cancel message; a real cancel is turned into
  // the cancel message just below.
  const auto session = signIn(client, *profile, ShareFailureMessageFactory::unknownErrorMessage());
  // A sign-in window closed by the cancel is the cancel.
  if (shareShouldCancel())
    return std::unexpected(ShareFailureMessageFactory::uploadCanceledMessage());
  if (!session) return std::unexpected(session.error());
  // Held so that findRemoteCopies, if it is needed below, reuses this session instead of signing
  // in again.
  mSession = *session;

  const auto notebooks = client.listNotebooks(session->token, session->shardId);
  if (!notebooks) {
    logFailure("Exception when getting notebooks: %s", notebooks.error());
    return std::unexpected(shareFailure(notebooks.error()));
  }
  const edam::Notebook *notebook = notebookFromArray(*notebooks, profile->notebook());

  edam::Data data;
  // bodyHash is the raw MD5 of the same bytes whose hex form the ENML names.
  data.__set_bodyHash(toStd(hashMD5(bytes)));
  data.__set_size(static_cast<int32_t>(bytes.size()));
  data.__set_body(toStd(bytes));
  edam::Resource resource;
  resource.__set_data(std::move(data));
  resource.__set_mime(kPngMimeType.toStdString());

  const QString content = noteContent(hashDataAsHexString(bytes));
  const QString title = noteTitle(capture->title());
  // One timestamp serves as created, updated and the journal's look-up value, which
  // findRemoteCopies compares exactly.
  const qint64 created = QDateTime::currentMSecsSinceEpoch();
  edam::Note note;
  note.__set_title(title.toStdString());
  note.__set_content(content.toStdString());
  note.__set_created(created);
  note.__set_updated(created);
  note.__set_active(true);
  // When no notebook has that name, notebookGuid stays unset.
  if (notebook) note.__set_notebookGuid(notebook->guid);
  note.__set_resources({std::move(resource)});

  // The last cancel check before anything is sent; after this point the journal records the
  // upload.
  if (shareShouldCancel())
    return std::unexpected(ShareFailureMessageFactory::uploadCanceledMessage());
  // The note's title and the creation time it carries find it again should the reply be lost.
  journalUploadStarting(capture, profile,
                        {{kLookupTitle, title}, {kLookupCreated, QString::number(created)}});
  // The callback returns false to stop on a cancel; 512 of 2048 bytes reports 25, and a total of 0
  // reports 0 instead of dividing by zero.
  const auto stored = client.createNote(
      session->token, session->shardId, note, [&](qint64 sent, qint64 total) {
        if (shareShouldCancel()) return false;
        shareUpdateProgress(capture, profile, total > 0 ? float(100.0 * sent / total) : 0, sent,
                            total);
        return true;
      });
  if (stored) {
    const QString guid = fromStdString(stored->guid);
    journalRemoteCopy({{kNoteBookGUID, guid}});
    HVLogWithPrefix(LogCategory::Sharing, "Created note: %s", guid.toUtf8().constData());
    HVLogWithPrefix(LogCategory::Sharing, "Note content: %s", content.toUtf8().constData());
    return guid;
  }
  logFailure("Exception: %s", stored.error());
  // When the note certainly never reached the service, the journal is told so and no search
  // follows.
  if (!stored.error().mayHaveActed()) journalNothingArrived();
  // A cancel after sending still reports the cancel, but only after the journal has been updated.
  if (shareShouldCancel())
    return std::unexpected(ShareFailureMessageFactory::uploadCanceledMessage());
  if (stored.error().mayHaveActed()) {
    // The note reached the service and its answer was lost: the service may hold it.
    HVLogWithPrefix(LogCategory::Sharing, "Evernote: the note's reply was lost; looking for it");
    // Searches with the journaled title and time while mSession is still set, so no new sign-in is
    // needed.
    const auto found = findRemoteCopies(*journalEntry(), profile, operationStopToken());
    // Only exactly one match is taken as the note; none or several leave the original failure as
    // the result.
    if (found && found->size() == 1) {
      const QString guid = found->front().value(kNoteBookGUID).toString();
      HVLogWithPrefix(LogCategory::Sharing, "Evernote: the lost note is %s", qUtf8Printable(guid));
      journalRemoteCopy(found->front());
      return guid;
    }
  }
  return std::unexpected(shareFailure(stored.error()));
}

void EvernoteShareHandler::share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  auto evernote = std::dynamic_pointer_cast<EvernoteProfile>(profile);
  if (!evernote) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  // Shared before: the note is there already.
  if (capture->isAlreadyShared() && capture->profileSpecificInfo().contains(kNoteBookGUID)) {
    // A capture already shared with a stored guid completes at once without contacting the
    // service.
    shareCompletedSuccessfully(capture, profile);
    return;
  }
  // The upload window shows from the start, with its Cancel, until the note is in.
  shareUpdateProgress(capture, profile, 0, 0, 1);
  // Cleared before and after each share, so no session outlives the share that made it.
  mSession.reset();
  const auto guid = createNote(capture, evernote);
  if (!guid) {
    shareFailed(capture, profile, guid.error());
    mSession.reset();
    return;
  }
  // Stores the guid under kNoteBookGUID, where deleteWithProfile and the check above look for it.
  capture->setProfileSpecificInfo({{kNoteBookGUID, *guid}});
  shareCompletedSuccessfully(capture, profile);
  mSession.reset();
}

// For example, the title say "hi" gives intitle:"say hi".
QString EvernoteShareHandler::titleSearch(const QString &title) {
  // A quoted phrase cannot hold a quote: the titles are compared whole afterwards anyway.
  return QStringLiteral("intitle:\"%1\"").arg(QString(title).remove(u'"'));
}

std::expected<std::pair<std::unique_ptr<EvernoteClient>, EvernoteShareHandler::Session>, ShareError>
EvernoteShareHandler::settlingSession(const Profile::Ptr &profile, std::stop_token stop) {
  auto evernote = std::dynamic_pointer_cast<EvernoteProfile>(profile);
  const auto settings = EvernoteServiceSettings::fromUserDefaults(UserDefaults::standard());
  // A profile of another kind and unusable settings both give the unknown error.
  if (!evernote || !settings)
    return std::unexpected(ShareFailureMessageFactory::unknownErrorMessage());
  auto client = std::make_unique<EvernoteClient>(*settings, std::move(stop));
  // Reuses the share's session when one is held, skipping sign-in altogether.
  if (mSession) return std::pair{std::move(client), *mSession};
  // Without the user: the keyring's password, else the entry waits for a later start.
  const auto session =
      signIn(*client, *evernote, ShareFailureMessageFactory::loginCanceledMessage());
  if (!session) return std::unexpected(session.error());
  return std::pair{std::move(client), *session};
}

std::expected<std::vector<QVariantMap>, ShareError> EvernoteShareHandler::findRemoteCopies(
    const ShareJournal::Entry &entry, const Profile::Ptr &profile, std::stop_token stop) {
  auto session = settlingSession(profile, std::move(stop));
  if (!session) return std::unexpected(session.error());
  auto &[client, signedIn] = *session;
  const QString title = entry.lookup.value(kLookupTitle).toString();
  // Asks for at most 50 notes; the loop below keeps only the exact matches.
  const auto notes = client->findNotes(signedIn.token, signedIn.shardId, titleSearch(title), 50);
  if (!notes) return std::unexpected(shareFailure(notes.error()));
  // Only the note with this share's title and creation time is its own.
  const qint64 created = entry.lookup.value(kLookupCreated).toString().toLongLong();
  std::vector<QVariantMap> copies;
  for (const edam::Note &note : *notes) {
    // Title, creation time to the millisecond and a non-empty guid must all match.
    if (fromStdString(note.title) == title && note.created == created && !note.guid.empty())
      copies.push_back({{kNoteBookGUID, fromStdString(note.guid)}});
  }
  return copies;
}

std::expected<void, ShareError> EvernoteShareHandler::removeRemoteCopy(
    const QVariantMap &identity, const Profile::Ptr &profile, std::stop_token stop) {
  auto session = settlingSession(profile, std::move(stop));
  if (!session) return std::unexpected(session.error());
  auto &[client, signedIn] = *session;
  const auto deleted = client->deleteNote(signedIn.token, signedIn.shardId,
                                          identity.value(kNoteBookGUID).toString());
  // A note that is already gone counts as removed.
  if (deleted || deleted.error().kind == EvernoteFailure::Kind::NotFound) return {};
  return std::unexpected(shareFailure(deleted.error()));
}

// --- Delete --------------------------------------------------------------------------------------

void EvernoteShareHandler::deleteWithProfile(const CaptureInfo::Ptr &capture,
                                             const Profile::Ptr &profile) {
  auto evernote = std::dynamic_pointer_cast<EvernoteProfile>(profile);
  const QString guid = capture->profileSpecificInfo().value(kNoteBookGUID).toString();
  // Never stored in Evernote: nothing to remove there.
  if (guid.isEmpty()) {
    // Completes without loading settings or signing in.
    deleteCompletedSuccessfully(capture, profile);
    return;
  }
  const auto settings = EvernoteServiceSettings::fromUserDefaults(UserDefaults::standard());
  // Only a settings problem is logged; a profile of another kind fails with the unknown error and
  // no log line.
  if (!evernote || !settings) {
    if (!settings) {
      HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "Evernote: %s",
                      settings.error().description.toUtf8().constData());
    }
    deleteFailed(capture, profile, DeleteFailureMessageFactory::unknownErrorMessage());
    return;
  }
  EvernoteClient client(*settings, shareStopToken());
  const auto session =
      signIn(client, *evernote, DeleteFailureMessageFactory::loginCancelledMessage());
  if (!session) {
    const ShareError::Kind kind = session.error().kind;
    // Only a cancelled login or a keyring failure keeps its own message; every other sign-in
    // failure becomes the delete's unknown error.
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
  // Every other failure of the delete call is logged and reported as the unknown error.
  deleteFailed(capture, profile, DeleteFailureMessageFactory::unknownErrorMessage());
}

}  // namespace vesk
