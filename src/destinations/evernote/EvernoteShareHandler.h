#pragma once

#include <QByteArray>
#include <QString>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "destinations/evernote/EvernoteProfile.h"
#include "edam/EDAM_types.h"
#include "sharing/ShareError.h"
#include "sharing/ShareHandlerBase.h"

namespace vesk {

class EvernoteClient;

// Stores an image capture as a new Evernote note (the PNG its one resource, shown by the note's
// one media element) and moves it to the trash again on delete. share() runs on the share thread,
// deleteWithProfile() on the delete worker; both sign in first: the keyring's password when the
// profile keeps it there, else (or when the service refuses it) the sign-in window, which runs on
// the GUI thread while this thread waits. A password the window gives is stored in the keyring only
// once the service accepted it.
class EvernoteShareHandler : public ShareHandlerBase {
 public:
  // Key of the capture's destination information: the GUID of the note (not of its notebook).
  static inline const QString kNoteBookGUID = QStringLiteral("noteBookGUID");

  EvernoteShareHandler() = default;

  // The first notebook whose name equals `name` exactly (case counts); null when none does.
  static const edam::Notebook *notebookFromArray(const std::vector<edam::Notebook> &notebooks,
                                                 const QString &name);
  // The 16-byte MD5 digest, and the same as 32 lower-case hexadecimal digits.
  static QByteArray hashMD5(const QByteArray &data);
  static QString hashDataAsHexString(const QByteArray &data);
  // A title the service takes: control characters become spaces, blanks at either end go, at most
  // 255 characters; "Untitled" when nothing is left.
  static QString noteTitle(const QString &captureTitle);
  // The note's ENML: one media element showing the PNG resource whose MD5 is `hexHash`.
  static QString noteContent(const QString &hexHash);

  // The search that finds a note whose reply was lost: the notes with the share's title, newest
  // first; the one this share made also has the creation time it sent.
  static QString titleSearch(const QString &title);

 protected:
  void share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  void deleteWithProfile(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  std::expected<std::vector<QVariantMap>, ShareError> findRemoteCopies(
      const ShareJournal::Entry &entry, const Profile::Ptr &profile, std::stop_token stop) override;
  std::expected<void, ShareError> removeRemoteCopy(const QVariantMap &identity,
                                                   const Profile::Ptr &profile,
                                                   std::stop_token stop) override;

 private:
  struct Credentials {
    QString userName;
    QString password;
    bool fromKeychain = false;
    bool storeWhenAccepted = false;  // the window's keyring option was on
  };
  struct Session {
    std::string token;
    QString shardId;
  };

  // The new note's GUID.
  std::expected<QString, ShareError> createNote(const CaptureInfo::Ptr &capture,
                                                const std::shared_ptr<EvernoteProfile> &profile);
  // Signs in as the profile's account; `loginCancelled` is the failure when the user gives up.
  std::expected<Session, ShareError> signIn(EvernoteClient &client, EvernoteProfile &profile,
                                            const ShareError &loginCancelled);
  // The sign-in window, on the GUI thread; nothing when it was cancelled.
  std::optional<Credentials> login(EvernoteProfile &profile);
  // The running share's session, else a sign-in without the user (the keyring's password); for
  // settling what a share left, on a client stopped by `stop` only.
  std::expected<std::pair<std::unique_ptr<EvernoteClient>, Session>, ShareError> settlingSession(
      const Profile::Ptr &profile, std::stop_token stop);

  std::optional<Session> mSession;  // the running share's (share thread)
};

}  // namespace vesk
