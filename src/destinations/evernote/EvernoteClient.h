#pragma once

#include <QString>
#include <expected>
#include <functional>
#include <stop_token>
#include <vector>

#include "destinations/evernote/EvernoteHttpTransport.h"
#include "destinations/evernote/EvernoteServiceSettings.h"
#include "edam/EDAM_types.h"

namespace vesk {

// Why an EDAM call failed. `description` is for the log and never holds a password or a token.
struct EvernoteFailure {
  enum class Kind {
    Refused,   // EDAMUserException: the service refused the request (a wrong password, ...)
    Service,   // EDAMSystemException: the service could not do it now
    NotFound,  // EDAMNotFoundException
    Transfer,  // the exchange brought no reply (a cancel is one): `transfer` says how it ended
    BadReply,  // not an answer the EDAM interface allows
  };
  Kind kind = Kind::BadReply;
  QString description;
  edam::EDAMErrorCode errorCode = edam::EDAMErrorCode::UNKNOWN;  // Refused and Service
  // How the call's exchange ended: for Transfer, why no usable reply came.
  TransferEnd transfer;

  // TransferEnd's one rule: a refusal, an error or a not-found is the service's answer.
  bool mayHaveActed() const {
    return transfer.mayHaveActed(kind != Kind::Transfer && kind != Kind::BadReply);
  }
};

// The four EDAM calls Vesk makes, each one HTTPS POST of a Thrift binary-protocol message to the
// service the settings name: UserStore at "/edam/user", NoteStore at "/edam/note/<shard>", through
// the program's HTTP client (its bounds, proxy and proxy login). Runs on the share thread or the
// delete worker; every call blocks until its reply, a time-out or the stop token.
class EvernoteClient {
 public:
  EvernoteClient(EvernoteServiceSettings settings, std::stop_token stop,
                 EvernotePost post = &HttpExchange::perform);

  // A result whose token is empty is returned as it came; a user without a valid shard id is a
  // BadReply.
  std::expected<edam::AuthenticationResult, EvernoteFailure> authenticate(const QString &userName,
                                                                          const QString &password);
  std::expected<std::vector<edam::Notebook>, EvernoteFailure> listNotebooks(
      const std::string &token, const QString &shardId);
  // The stored note; one without a GUID is a BadReply. `progress` hears the message go out.
  std::expected<edam::Note, EvernoteFailure> createNote(
      const std::string &token, const QString &shardId, const edam::Note &note,
      std::function<bool(qint64 sent, qint64 total)> progress = {});
  // The notes the search `words` finds (the trash left out), newest first, at most `maxNotes`;
  // their content and resources are not sent.
  std::expected<std::vector<edam::Note>, EvernoteFailure> findNotes(const std::string &token,
                                                                    const QString &shardId,
                                                                    const QString &words,
                                                                    int maxNotes);
  // Moves the note to the trash.
  std::expected<void, EvernoteFailure> deleteNote(const std::string &token, const QString &shardId,
                                                  const QString &guid);

 private:
  HttpExchange::Request requestFor(const QString &url) const;

  EvernoteServiceSettings mSettings;
  std::stop_token mStop;
  EvernotePost mPost;
};

}  // namespace vesk
