/*
 * Serves the EDAM UserStore and NoteStore over a loopback HTTPS server. Each request goes to
 * handle, which reads the Thrift method name, records the call and its path, chooses a processor
 * by path, and lets Handlers answer. The server callback then applies any transport fault set for
 * the method just recorded. Handlers holds all of the service's state behind one mutex; handle
 * holds that mutex for the whole dispatch, so the handler methods take no lock themselves. The
 * test-side getters copy state under the same lock. Departures from the service's rules are
 * collected as problem strings, and a call is refused only where the real service would refuse it.
 */
#include "FakeEvernoteService.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <chrono>
#include <thread>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include "destinations/evernote/EvernoteServiceSettings.h"
#include "edam/NoteStore.h"
#include "edam/UserStore.h"
#include "platform/UserDefaults.h"
#include "support/net/SpoiledAnswer.h"
#include "support/net/LocalCertificateAuthority.h"
#include "support/net/LoopbackHttpServer.h"

namespace vesk::test {

namespace {

using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TMemoryBuffer;

// A refusal carries INVALID_AUTH and names the input that was refused; the generated processor
// writes such a declared exception into the reply.
edam::EDAMUserException refusal(const std::string &parameter) {
  edam::EDAMUserException e;
  e.errorCode = edam::EDAMErrorCode::INVALID_AUTH;
  e.__set_parameter(parameter);
  return e;
}

// Returns the raw 16-byte digest, not hex; fromRawData wraps the bytes without copying them for
// the length of the call.
std::string md5(const std::string &bytes) {
  const QByteArray digest = QCryptographicHash::hash(
      QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Md5);
  return digest.toStdString();
}

// Lowercase hex of raw bytes: the bytes 0x0a 0xff give "0aff".
std::string hex(const std::string &bytes) {
  return QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())).toHex().toStdString();
}

}  // namespace

// The service's state and its answers; every call runs under the fake's one lock.
class FakeEvernoteService::Handlers : public edam::UserStoreIf, public edam::NoteStoreIf {
 public:
  // Locked by handle for a whole dispatch and by every public setter and getter.
  std::mutex mutex;
  Account account;
  std::vector<edam::Notebook> notebooks;
  // Maps a method name to the fault kind and the pause in milliseconds given to setFault.
  std::map<std::string, std::pair<Fault, int>> faults;
  std::vector<Call> calls;
  std::vector<edam::Note> created;
  std::vector<std::string> trashed;
  std::vector<std::string> problems;
  // Set by handle before processing, so each handler can check which endpoint its call came in on.
  std::string currentPath;
  int authenticateAttempts = 0;

  void problem(std::string text) { problems.push_back(std::move(text)); }

  // EmptyToken is erased on its first use, so it applies once; every other kind stays until
  // setFault clears it.
  Fault takeFault(const std::string &method) {
    const auto it = faults.find(method);
    if (it == faults.end()) return Fault::None;
    const Fault fault = it->second.first;
    if (fault == Fault::EmptyToken) faults.erase(it);
    return fault;
  }

  // Throws on every call of the method for as long as the fault is set, before the handler has
  // changed any state.
  void systemFaultFor(const std::string &method) {
    const auto it = faults.find(method);
    if (it != faults.end() && it->second.first == Fault::SystemException) {
      edam::EDAMSystemException e;
      e.errorCode = edam::EDAMErrorCode::INTERNAL_ERROR;
      e.__set_message("fake fault");
      throw e;
    }
  }

  void checkNoteStore(const std::string &token) {
    // A wrong path is only recorded, while a wrong token is both recorded and refused.
    if (currentPath != "/edam/note/" + account.shardId)
      problem("a NoteStore call on " + currentPath);
    if (token != account.token) {
      problem("a NoteStore call with a wrong token");
      throw refusal("authenticationToken");
    }
  }

  void authenticate(edam::AuthenticationResult &result, const std::string &username,
                    const std::string &password, const std::string &consumerKey,
                    const std::string &consumerSecret) override {
    // Counted before any check, so faulted and refused attempts count too.
    ++authenticateAttempts;
    if (currentPath != "/edam/user") problem("authenticate on " + currentPath);
    systemFaultFor("authenticate");
    if (consumerKey != kConsumerKey || consumerSecret != kConsumerSecret) {
      problem("authenticate with a wrong consumer key or secret");
      throw refusal("consumerKey");
    }
    // User name and password are checked separately, each refusal naming its own parameter.
    if (username != account.userName) throw refusal("username");
    if (password != account.password) throw refusal("password");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    result.currentTime = now;
    // The token expires one hour after now, in milliseconds.
    result.expiration = now + 3600 * 1000;
    // takeFault consumes a pending EmptyToken here, so only one result comes back without a token;
    // the rest of the result is still filled in.
    if (takeFault("authenticate") != Fault::EmptyToken) result.authenticationToken = account.token;
    edam::User user;
    user.__set_id(1);
    user.__set_username(account.userName);
    user.__set_shardId(account.shardId);
    result.__set_user(user);
  }

  void listNotebooks(std::vector<edam::Notebook> &result, const std::string &token) override {
    checkNoteStore(token);
    systemFaultFor("listNotebooks");
    const auto fault = faults.find("listNotebooks");
    if (fault != faults.end() && fault->second.first == Fault::OverLongList) {
      // 100,001 default-constructed notebooks replace the configured list.
      result.assign(100001, edam::Notebook());
      return;
    }
    result = notebooks;
  }

  void checkNote(const edam::Note &note) {
    const auto &set = note.__isset;
    // The guid is the service's to assign, so a client-set guid is a departure.
    if (set.guid) problem("the note sets guid");
    if (!set.title || !set.content || !set.created || !set.updated || !set.active || !set.resources)
      problem("the note lacks a field it must set");
    if (!note.active) problem("the note is not active");
    const QString title = QString::fromStdString(note.title);
    // Title rules: not empty, at most 255 UTF-16 units, and no leading or trailing whitespace.
    if (title.isEmpty() || title.size() > 255 || title.trimmed() != title)
      problem("a title the service refuses: " + note.title);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Allowed window: ten minutes before now to one minute after. A time in seconds is about a
    // thousand times smaller, so it falls far below the lower bound.
    for (qint64 time : {note.created, note.updated}) {
      if (time < now - 600 * 1000 || time > now + 60 * 1000) problem("a time not in milliseconds");
    }
    // The checks below all need the single resource, so they stop here without one.
    if (note.resources.size() != 1) {
      problem("not exactly one resource");
      return;
    }
    const edam::Resource &resource = note.resources.front();
    if (resource.__isset.guid || resource.__isset.noteGuid) problem("the resource sets a GUID");
    if (!resource.__isset.data || !resource.__isset.mime)
      problem("the resource lacks data or mime");
    if (resource.mime != "image/png") problem("the resource is not image/png");
    const edam::Data &data = resource.data;
    if (!data.__isset.body || !data.__isset.bodyHash || !data.__isset.size)
      problem("the resource data lacks body, hash or size");
    // The declared size must equal the body's length in bytes.
    if (data.size != int32_t(data.body.size())) problem("the resource size is not the body's");
    if (data.bodyHash != md5(data.body)) problem("the body hash is not the body's MD5");
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string doctype =
        "<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">";
    // rfind(declaration, 0) == 0 means the content starts with the declaration; the doctype may
    // appear anywhere after it.
    if (note.content.rfind(declaration, 0) != 0 || note.content.find(doctype) == std::string::npos)
      problem("the content is not an ENML document");
    // The match is on the exact text: type first, then hash in lowercase hex, self-closing.
    if (note.content.find("<en-media type=\"image/png\" hash=\"" + hex(md5(data.body)) + "\"/>") ==
        std::string::npos)
      problem("the content's en-media does not name the resource's MD5");
  }

  void createNote(edam::Note &result, const std::string &token, const edam::Note &note) override {
    checkNoteStore(token);
    systemFaultFor("createNote");
    checkNote(note);
    // The stored copy keeps the resources for createdNotes; the reply has them cleared, so the
    // answer carries no body back.
    created.push_back(note);
    result = note;
    // Guids follow the creation count: the first note is "note-1", the second "note-2".
    result.__set_guid("note-" + std::to_string(created.size()));
    // Without a notebook from the client, the note is reported in "nb-default".
    if (!note.__isset.notebookGuid) result.__set_notebookGuid("nb-default");
    result.resources.clear();
    // The assigned guid is copied back into the stored note so that findNotes, deleteNote and
    // liveNotes can match it.
    created.back().guid = result.guid;
  }

  // The service's search, as far as the client uses it: `intitle:"<phrase>"` (case ignored), the
  // trash left out unless asked for, newest first for order CREATED, at most `maxNotes`.
  void findNotes(edam::NoteList &result, const std::string &token,
                 const edam::NoteFilter &filter, const int32_t offset,
                 const int32_t maxNotes) override {
    checkNoteStore(token);
    systemFaultFor("findNotes");
    const QString words = QString::fromStdString(filter.words);
    const QString prefix = QStringLiteral("intitle:\"");
    // The prefix is 9 characters long. The size check rejects exactly `intitle:"`, where the
    // prefix's own quote would also count as the closing one.
    if (!words.startsWith(prefix) || !words.endsWith(u'"') || words.size() < prefix.size() + 1) {
      problem("a search the client does not make: " + filter.words);
      edam::EDAMUserException e;
      e.errorCode = edam::EDAMErrorCode::BAD_DATA_FORMAT;
      e.__set_parameter("NoteFilter.words");
      throw e;
    }
    // `intitle:"Shot 3"` gives `Shot 3`. An empty phrase from `intitle:""` matches every title,
    // since QString::contains("") is true.
    const QString phrase = words.mid(prefix.size(), words.size() - prefix.size() - 1);
    std::vector<edam::Note> found;
    for (const edam::Note &note : created) {
      const bool inTrash = std::find(trashed.begin(), trashed.end(), note.guid) != trashed.end();
      // Trashed notes are listed only when the filter sets inactive to true.
      if (inTrash && !(filter.__isset.inactive && filter.inactive)) continue;
      if (!QString::fromStdString(note.title).contains(phrase, Qt::CaseInsensitive)) continue;
      edam::Note listed;
      listed.__set_guid(note.guid);
      listed.__set_title(note.title);
      listed.__set_created(note.created);
      listed.__set_updated(note.updated);
      listed.__set_active(!inTrash);
      found.push_back(listed);
    }
    // Only the CREATED order sorts, newest first unless ascending is set to true; stable_sort
    // keeps creation order among equal times. Any other order leaves the notes in creation order.
    if (filter.__isset.order && filter.order == int32_t(edam::NoteSortOrder::CREATED)) {
      const bool ascending = filter.__isset.ascending && filter.ascending;
      std::stable_sort(found.begin(), found.end(), [&](const auto &a, const auto &b) {
        return ascending ? a.created < b.created : a.created > b.created;
      });
    }
    // totalNotes counts every match, while notes holds only the page. Negative offsets and limits
    // count as 0. For example, 5 matches with offset 3 and maxNotes 10 give two notes and a total
    // of 5.
    result.startIndex = offset;
    result.totalNotes = int32_t(found.size());
    result.notes.clear();
    for (std::size_t i = std::size_t(std::max(offset, 0));
         i < found.size() && result.notes.size() < std::size_t(std::max(maxNotes, 0)); ++i)
      result.notes.push_back(found[i]);
  }

  // Moves a note to the trash and returns a number that grows with each delete. An unknown guid,
  // or one already in the trash, gets EDAMNotFoundException.
  int32_t deleteNote(const std::string &token, const std::string &guid) override {
    checkNoteStore(token);
    systemFaultFor("deleteNote");
    for (const edam::Note &note : created) {
      if (note.guid == guid && std::find(trashed.begin(), trashed.end(), guid) == trashed.end()) {
        trashed.push_back(guid);
        return int32_t(created.size() + trashed.size());
      }
    }
    edam::EDAMNotFoundException e;
    e.__set_identifier("Note.guid");
    e.__set_key(guid);
    throw e;
  }
};

// mAuthority can use mDir.path() because mDir is declared first and is built before it.
FakeEvernoteService::FakeEvernoteService()
    : mAuthority(std::make_unique<LocalCertificateAuthority>(mDir.path(),
                                                             QStringLiteral("Fake Evernote CA"))),
      mHandlers(std::make_shared<Handlers>()) {
  const auto tls = mAuthority->issueServerCertificate(
      QStringLiteral("evernote"), {QStringLiteral("localhost")}, {QStringLiteral("127.0.0.1")});
  mServer = std::make_unique<LoopbackHttpServer>(
      [this](const HttpRequest &request) {
        HttpResponse response;
        // A request that is not a POST is recorded as a problem but still handled.
        if (request.method != "POST") {
          std::lock_guard lock(mHandlers->mutex);
          mHandlers->problem("a " + request.method.toStdString() + " request");
        }
        response.body =
            handle(request.target, request.header("content-type"), request.body, &response.status);
        std::lock_guard lock(mHandlers->mutex);
        // The fault is looked up by the newest recorded call. When handle turned the body away
        // before recording anything, that is the previous call's method.
        const auto fault = mHandlers->faults.find(
            mHandlers->calls.empty() ? std::string() : mHandlers->calls.back().method);
        if (fault != mHandlers->faults.end()) {
          // The call has acted; only its answer goes astray.
          const int pauseMs = fault->second.second;
          switch (fault->second.first) {
            case Fault::Stall:
              spoil(response, SpoiledAnswer::Stalled, pauseMs);
              break;
            case Fault::Trickle:
              spoil(response, SpoiledAnswer::Trickled, pauseMs);
              break;
            case Fault::Dropped:
              spoil(response, SpoiledAnswer::Dropped, pauseMs);
              break;
            case Fault::HttpError:
              spoil(response, SpoiledAnswer::Empty500, pauseMs);
              break;
            // The other kinds act inside handle or the handlers, so the answer leaves here
            // unchanged.
            default:
              break;
          }
        }
        // Every answer carries this content type, including the empty 400 and 404 ones.
        response.headers.emplace_back("Content-Type", "application/x-thrift");
        return response;
      },
      tls);
}

// Serving stops first, while mHandlers and mAuthority are still alive, since the request callback
// reaches them through this.
FakeEvernoteService::~FakeEvernoteService() { mServer->stop(); }

QString FakeEvernoteService::host() const { return mServer->hostAndPort(); }

QString FakeEvernoteService::caCertificatesFile() const { return mAuthority->certificateFile(); }

void FakeEvernoteService::installUserDefaults() const {
  UserDefaults &defaults = UserDefaults::standard();
  defaults.setString(host(), EvernoteServiceSettings::kAPIHostKey);
  defaults.setString(QString::fromStdString(kConsumerKey),
                     EvernoteServiceSettings::kConsumerKeyKey);
  defaults.setString(QString::fromStdString(kConsumerSecret),
                     EvernoteServiceSettings::kConsumerSecretKey);
  defaults.setString(caCertificatesFile(), EvernoteServiceSettings::kCACertificatesKey);
}

QByteArray FakeEvernoteService::handle(const QByteArray &path, const QByteArray &contentType,
                                       const QByteArray &body, int *status) {
  // Held across parsing, recording and processing; the handlers rely on it.
  std::lock_guard lock(mHandlers->mutex);
  if (contentType != "application/x-thrift")
    mHandlers->problem("content type " + contentType.toStdString());
  // The processor gets its own copy of the body. The peek buffer below only wraps the body,
  // without copying, and is used to read the message header.
  auto input = std::make_shared<TMemoryBuffer>(
      reinterpret_cast<uint8_t *>(const_cast<char *>(body.constData())), uint32_t(body.size()),
      TMemoryBuffer::COPY);
  std::string method;
  try {
    apache::thrift::protocol::TMessageType type;
    int32_t sequence = 0;
    TMemoryBuffer peek(reinterpret_cast<uint8_t *>(const_cast<char *>(body.constData())),
                       uint32_t(body.size()));
    // The empty deleter lets a shared_ptr point at the stack buffer without freeing it. Reading
    // the header from a separate buffer leaves the processor's input at its start.
    TBinaryProtocol(std::shared_ptr<TMemoryBuffer>(&peek, [](auto *) {
    })).readMessageBegin(method, type, sequence);
  } catch (const std::exception &) {
    // Rejected before anything is recorded, so calls() never lists such a request.
    mHandlers->problem("a request that is no Thrift message");
    *status = 400;
    return {};
  }
  // Every message that parses is recorded, including ones on unknown paths.
  mHandlers->calls.push_back({method, path.toStdString()});
  mHandlers->currentPath = path.toStdString();
  std::shared_ptr<apache::thrift::TProcessor> processor;
  if (path == "/edam/user") {
    processor = std::make_shared<edam::UserStoreProcessor>(mHandlers);
  } else if (path.startsWith("/edam/note/")) {
    processor = std::make_shared<edam::NoteStoreProcessor>(mHandlers);
  } else {
    mHandlers->problem("a call on " + path.toStdString());
    *status = 404;
    return {};
  }
  auto output = std::make_shared<TMemoryBuffer>();
  // The generated processor catches the declared EDAM exceptions the handlers throw and serialises
  // them as the reply.
  processor->process(std::make_shared<TBinaryProtocol>(input),
                     std::make_shared<TBinaryProtocol>(output), nullptr);
  QByteArray reply = QByteArray::fromStdString(output->getBufferAsString());
  const auto fault = mHandlers->faults.find(method);
  // CutShort halves the reply after the call has acted: 40 bytes become 20.
  if (fault != mHandlers->faults.end() && fault->second.first == Fault::CutShort)
    reply.truncate(reply.size() / 2);
  *status = 200;
  return reply;
}

void FakeEvernoteService::setAccount(const Account &account) {
  std::lock_guard lock(mHandlers->mutex);
  mHandlers->account = account;
}

void FakeEvernoteService::setNotebooks(
    const std::vector<std::pair<std::string, std::string>> &nameAndGuid) {
  std::lock_guard lock(mHandlers->mutex);
  mHandlers->notebooks.clear();
  for (const auto &[name, guid] : nameAndGuid) {
    edam::Notebook notebook;
    notebook.__set_name(name);
    notebook.__set_guid(guid);
    mHandlers->notebooks.push_back(notebook);
  }
}

void FakeEvernoteService::setFault(const std::string &method, Fault fault, int stallMs) {
  std::lock_guard lock(mHandlers->mutex);
  // Each method holds at most one fault. None removes it, and any other kind replaces the earlier
  // one.
  if (fault == Fault::None) {
    mHandlers->faults.erase(method);
  } else {
    mHandlers->faults[method] = {fault, stallMs};
  }
}

std::vector<FakeEvernoteService::Call> FakeEvernoteService::calls() const {
  std::lock_guard lock(mHandlers->mutex);
  return mHandlers->calls;
}

std::vector<std::string> FakeEvernoteService::methods() const {
  std::vector<std::string> names;
  // The lock is taken inside calls(), not here.
  for (const Call &call : calls()) names.push_back(call.method);
  return names;
}

std::vector<edam::Note> FakeEvernoteService::createdNotes() const {
  std::lock_guard lock(mHandlers->mutex);
  return mHandlers->created;
}

std::vector<std::string> FakeEvernoteService::trashedNotes() const {
  std::lock_guard lock(mHandlers->mutex);
  return mHandlers->trashed;
}

// Created notes minus trashed ones, in creation order.
std::vector<edam::Note> FakeEvernoteService::liveNotes() const {
  std::lock_guard lock(mHandlers->mutex);
  std::vector<edam::Note> live;
  for (const edam::Note &note : mHandlers->created) {
    if (std::find(mHandlers->trashed.begin(), mHandlers->trashed.end(), note.guid) ==
        mHandlers->trashed.end())
      live.push_back(note);
  }
  return live;
}

std::vector<std::string> FakeEvernoteService::problems() const {
  std::lock_guard lock(mHandlers->mutex);
  return mHandlers->problems;
}

int FakeEvernoteService::authenticateAttempts() const {
  std::lock_guard lock(mHandlers->mutex);
  return mHandlers->authenticateAttempts;
}

}  // namespace vesk::test
