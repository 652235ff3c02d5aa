/*
 * Runs each EDAM call as one blocking exchange: a method builds a request for the UserStore or
 * NoteStore URL, and callService runs the generated Thrift client over a fresh
 * EvernoteHttpTransport read through EvernoteBinaryProtocol. Every thrown exception, refused reply
 * and transport failure comes back as an EvernoteFailure inside std::expected, with how the
 * exchange ended attached. Some methods then check the decoded result further (a shard id, a note
 * GUID) before returning it.
 */
#include "destinations/evernote/EvernoteClient.h"

#include <memory>

#include <thrift/TApplicationException.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TTransportException.h>

#include "destinations/evernote/EvernoteBinaryProtocol.h"
#include "destinations/evernote/EvernoteHttpTransport.h"
#include "edam/NoteStore.h"
#include "edam/UserStore.h"

namespace vesk {

namespace {

using apache::thrift::TException;

// Thrift strings are UTF-8 bytes that may hold NULs, so the size is passed rather than relying on
// a terminator.
QString fromStd(const std::string &text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Leaves the transfer record empty; callService fills it in for the failures it returns, while the
// later checks in authenticate and createNote do not.
std::unexpected<EvernoteFailure> failure(EvernoteFailure::Kind kind, QString description,
                                         edam::EDAMErrorCode code = edam::EDAMErrorCode::UNKNOWN) {
  return std::unexpected(EvernoteFailure{kind, std::move(description), code, {}});
}

// A code this build does not name (one the service added later, a damaged reply) is an unknown
// error.
edam::EDAMErrorCode knownCode(edam::EDAMErrorCode code) {
  // Example: a code of 9999 that the generated name map lacks comes back as UNKNOWN, while any
  // named code passes through unchanged.
  return edam::_EDAMErrorCode_VALUES_TO_NAMES.contains(int(code)) ? code
                                                                  : edam::EDAMErrorCode::UNKNOWN;
}

// Runs one call of a generated client over a fresh transport and turns whatever it throws, and a
// reply the protocol refused, into a failure. The exceptions' texts are the service's (error codes,
// parameter names) or the runtime's, never the request.
template <typename Client, typename Call>
auto callService(HttpExchange::Request request, const EvernotePost &post, Call &&call)
    -> std::expected<decltype(call(std::declval<Client &>())), EvernoteFailure> {
  using Kind = EvernoteFailure::Kind;
  // A new transport for each call, so no reply or failure from an earlier exchange can leak into
  // this one.
  auto transport = std::make_shared<EvernoteHttpTransport>(std::move(request), post);
  // A bad length fails before anything is allocated for it: no text is longer than a whole reply,
  // and no list longer than the service's own limits (250 notebooks, 1000 resources a note) allow.
  constexpr auto kMaxTextLength = static_cast<int32_t>(kEvernoteMaxReplyBytes);
  constexpr int32_t kMaxListLength = 100000;
  auto protocol =
      std::make_shared<EvernoteBinaryProtocol>(transport, kMaxTextLength, kMaxListLength);
  Client client(protocol);
  // The immediately invoked lambda lets each catch clause return its own failure into one outcome,
  // which the fault check below can still replace.
  auto outcome = [&]() -> std::expected<decltype(call(client)), EvernoteFailure> {
    try {
      return call(client);
    } catch (const edam::EDAMUserException &e) {
      return failure(
          Kind::Refused,
          QStringLiteral("EDAMUserException %1 %2").arg(int(e.errorCode)).arg(fromStd(e.parameter)),
          knownCode(e.errorCode));
    } catch (const edam::EDAMSystemException &e) {
      return failure(
          Kind::Service,
          QStringLiteral("EDAMSystemException %1 %2").arg(int(e.errorCode)).arg(fromStd(e.message)),
          knownCode(e.errorCode));
    } catch (const edam::EDAMNotFoundException &e) {
      return failure(Kind::NotFound,
                     QStringLiteral("EDAMNotFoundException %1").arg(fromStd(e.identifier)));
    } catch (const TException &e) {
      // A TException after the transport recorded an HTTP failure follows from that failure and is
      // reported as Transfer; otherwise the reply itself could not be decoded or was an
      // application exception.
      if (const auto &http = transport->lastFailure()) return failure(Kind::Transfer, *http);
      return failure(Kind::BadReply, QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
      return failure(Kind::BadReply, QString::fromUtf8(e.what()));
    }
  }();
  // A reply the protocol refused part of was read only that far, whatever was made of it.
  if (const auto &fault = protocol->fault()) outcome = failure(Kind::BadReply, fromStd(*fault));
  // Every failure, including one set by the fault check, gets the transport's record of how the
  // exchange ended.
  if (!outcome) outcome.error().transfer = transport->lastEnd();
  return outcome;
}

}  // namespace

EvernoteClient::EvernoteClient(EvernoteServiceSettings settings, std::stop_token stop,
                               EvernotePost post)
    : mSettings(std::move(settings)), mStop(std::move(stop)), mPost(std::move(post)) {}

// Every request carries the client's stop token, so stopping it ends whichever call is in flight.
HttpExchange::Request EvernoteClient::requestFor(const QString &url) const {
  HttpExchange::Request request;
  request.url = url.toUtf8();
  request.caCertificatesFile = mSettings.caCertificatesFile;
  request.connectTimeOutSeconds = 30;
  request.stop = mStop;
  return request;
}

std::expected<edam::AuthenticationResult, EvernoteFailure> EvernoteClient::authenticate(
    const QString &userName, const QString &password) {
  auto result = callService<edam::UserStoreClient>(
      requestFor(mSettings.userStoreURL()), mPost, [&](edam::UserStoreClient &client) {
        edam::AuthenticationResult reply;
        client.authenticate(reply, userName.toStdString(), password.toStdString(),
                            mSettings.consumerKey.toStdString(),
                            mSettings.consumerSecret.toStdString());
        return reply;
      });
  // Only a result carrying a token is checked: its shard id picks the NoteStore URL for later
  // calls, so one that fails isValidShardId is refused here.
  if (result && !result->authenticationToken.empty() &&
      !EvernoteServiceSettings::isValidShardId(fromStd(result->user.shardId))) {
    return failure(EvernoteFailure::Kind::BadReply, QStringLiteral("no valid shard id"));
  }
  return result;
}

std::expected<std::vector<edam::Notebook>, EvernoteFailure> EvernoteClient::listNotebooks(
    const std::string &token, const QString &shardId) {
  return callService<edam::NoteStoreClient>(requestFor(mSettings.noteStoreURL(shardId)), mPost,
                                            [&](edam::NoteStoreClient &client) {
                                              std::vector<edam::Notebook> notebooks;
                                              client.listNotebooks(notebooks, token);
                                              return notebooks;
                                            });
}

std::expected<edam::Note, EvernoteFailure> EvernoteClient::createNote(
    const std::string &token, const QString &shardId, const edam::Note &note,
    std::function<bool(qint64 sent, qint64 total)> progress) {
  HttpExchange::Request request = requestFor(mSettings.noteStoreURL(shardId));
  // Of the four calls, only createNote sets a progress callback.
  request.progress = std::move(progress);
  auto stored = callService<edam::NoteStoreClient>(std::move(request), mPost,
                                                   [&](edam::NoteStoreClient &client) {
                                                     edam::Note reply;
                                                     client.createNote(reply, token, note);
                                                     return reply;
                                                   });
  if (stored && stored->guid.empty()) {
    auto failed =
        failure(EvernoteFailure::Kind::BadReply, QStringLiteral("the stored note has no GUID"));
    // A decoded reply came back, so the record notes that the body reached the service, which an
    // empty transfer record would not say.
    failed.error().transfer.bodyDelivered = true;
    return failed;
  }
  return stored;
}

std::expected<std::vector<edam::Note>, EvernoteFailure> EvernoteClient::findNotes(
    const std::string &token, const QString &shardId, const QString &words, int maxNotes) {
  edam::NoteFilter filter;
  // Creation order, descending, starting at offset 0, gives the newest maxNotes matches first.
  filter.__set_order(int32_t(edam::NoteSortOrder::CREATED));
  filter.__set_ascending(false);
  filter.__set_words(words.toStdString());
  auto found = callService<edam::NoteStoreClient>(requestFor(mSettings.noteStoreURL(shardId)),
                                                  mPost, [&](edam::NoteStoreClient &client) {
                                                    edam::NoteList list;
                                                    client.findNotes(list, token, filter, 0,
                                                                     maxNotes);
                                                    return list;
                                                  });
  // The failure is rewrapped because the value type changes from NoteList to a vector; only the
  // list's notes are returned.
  if (!found) return std::unexpected(found.error());
  return std::move(found->notes);
}

std::expected<void, EvernoteFailure> EvernoteClient::deleteNote(const std::string &token,
                                                                const QString &shardId,
                                                                const QString &guid) {
  auto deleted = callService<edam::NoteStoreClient>(
      requestFor(mSettings.noteStoreURL(shardId)), mPost,
      [&](edam::NoteStoreClient &client) { return client.deleteNote(token, guid.toStdString()); });
  // Whatever the generated deleteNote returns is dropped; only success or the failure is reported.
  if (!deleted) return std::unexpected(deleted.error());
  return {};
}

}  // namespace vesk
