/*
 * Implements a loopback fake of the hosting service. handle() parses each request's parameters
 * from a GET query or a POST multipart body, checks the API key and signature against the options,
 * and records the request. It then applies any injected fault before or after dispatching to
 * fakeMethodTable(). The test-facing setters and getters lock the shared State mutex, and the
 * getters return copies. The signature is the lowercase SHA-1 hex of the secret followed by each
 * parameter name and its encoded value, sorted by name.
 */
#include "FakeHostoraService.h"

#include <openssl/sha.h>

#include <QFile>
#include <QUrl>
#include <algorithm>

#include "FakeHostoraState.h"
#include "FakeMultipart.h"

namespace vesk::test {

namespace {

QByteArray declaration() { return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"; }

// The reason phrase is "OK" only for 200; any other status, such as a fault's chosen status, is
// labelled "Internal Server Error".
HttpResponse xmlResponse(const QByteArray &body, int status = 200) {
  HttpResponse response;
  response.status = status;
  response.reason = status == 200 ? "OK" : "Internal Server Error";
  response.headers.emplace_back("Content-Type", "text/xml; charset=utf-8");
  response.body = body;
  return response;
}

QByteArray replyFor(const FakeAnswer &answer) {
  if (answer.code != 0) {
    QByteArray err = "<err code=\"" + QByteArray::number(answer.code) + "\" msg=\"" +
                     answer.message.toHtmlEscaped().toUtf8() + "\"/>";
    return declaration() + "<rsp stat=\"fail\">" + err + "</rsp>\n";
  }
  return declaration() + "<rsp stat=\"ok\">" + answer.xml + "</rsp>\n";
}

// Accepts upper- and lowercase hex digits; -1 marks a non-hex character for the caller to reject.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Strict decoding: '+' stays '+' rather than becoming a space, and any truncated or non-hex escape
// fails the whole value.
std::optional<QByteArray> percentDecode(const QByteArray &raw) {
  QByteArray out;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      out.append(raw[i]);
      continue;
    }
    // Fewer than two characters follow the '%': for "a%4", size 3 and i 1, so 3 >= 3 fails.
    if (i + 2 >= raw.size()) return std::nullopt;
    const int high = hexValue(raw[i + 1]);
    const int low = hexValue(raw[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // For example, "%2F" gives 2*16 + 15 = 47, which is '/'.
    out.append(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

}  // namespace

QByteArray xmlElement(const char *name, const QString &text) {
  if (text.isEmpty()) return QByteArray("<") + name + "/>";
  return QByteArray("<") + name + ">" + text.toHtmlEscaped().toUtf8() + "</" + name + ">";
}

// A linear, case-insensitive scan; if names differ only by case, the first match in user-id order
// wins.
FakeHostoraService::User *FakeHostoraService::State::userByName(const QString &name) {
  for (auto &[id, user] : users) {
    if (user.userName.compare(name, Qt::CaseInsensitive) == 0) return &user;
  }
  return nullptr;
}

FakeHostoraService::User *FakeHostoraService::State::userByEmail(const QString &email) {
  for (auto &[id, user] : users) {
    if (user.email.compare(email, Qt::CaseInsensitive) == 0) return &user;
  }
  return nullptr;
}

// Sums the received bytes, not the declared lengths, of the media listed in the user's sets; ids
// with no media entry add nothing.
qint64 FakeHostoraService::State::storedBytesOf(const QString &userId) const {
  qint64 total = 0;
  for (const auto &[id, set] : sets) {
    if (set.ownerUserId != userId) continue;
    for (const QString &mediaId : set.mediaIds) {
      const auto it = media.find(mediaId);
      if (it != media.end()) total += it->second.received;
    }
  }
  return total;
}

// Works on UTF-8 bytes and leaves only A-Z, a-z, 0-9, '-', '.' and '_' plain, so '~' is escaped
// too; a space gives "%20" and "é" gives "%C3%A9", always in uppercase hex.
QString FakeHostoraService::encode(const QString &value) {
  QByteArray out;
  for (const char c : value.toUtf8()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_';
    if (plain) {
      out.append(c);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      // The cast keeps bytes of 0x80 and above non-negative, so byte >> 4 indexes 0 to 15.
      const auto byte = static_cast<unsigned char>(c);
      out.append('%').append(kHex[byte >> 4]).append(kHex[byte & 15]);
    }
  }
  return QString::fromLatin1(out);
}

// callSignature itself is left out, and names sort by their UTF-8 bytes. For method=a and
// apiKey=k, the hashed text is the secret + "apiKey" + "k" + "method" + "a".
QString FakeHostoraService::signatureOf(const QString &secret,
                                        const std::vector<std::pair<QString, QString>> &parameters) {
  std::vector<std::pair<QString, QString>> sorted;
  for (const auto &entry : parameters) {
    if (entry.first != QLatin1String("callSignature")) sorted.push_back(entry);
  }
  std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
    return a.first.toUtf8() < b.first.toUtf8();
  });
  QByteArray text = secret.toUtf8();
  for (const auto &[name, value] : sorted) text += name.toUtf8() + encode(value).toLatin1();
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char *>(text.constData()), static_cast<size_t>(text.size()),
       digest);
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char *>(digest), SHA_DIGEST_LENGTH).toHex());
}

FakeHostoraService::FakeHostoraService() : FakeHostoraService(Options{}) {}

// mServer is created last, so the handler's captured this already has its options and state in
// place.
FakeHostoraService::FakeHostoraService(Options options)
    : mOptions(std::move(options)), mState(std::make_unique<State>()) {
  mServer = std::make_unique<LoopbackHttpServer>(
      [this](const HttpRequest &request) { return handle(request); }, mOptions.tls,
      mOptions.receiveBufferBytes);
}

// Stops the server in the destructor body, before any member, including the state its handler
// uses, is destroyed.
FakeHostoraService::~FakeHostoraService() { mServer->stop(); }

QString FakeHostoraService::endpoint() const { return mServer->hostAndPort() + mOptions.path; }

quint16 FakeHostoraService::port() const { return mServer->port(); }

HttpResponse FakeHostoraService::handle(const HttpRequest &http) {
  Call call{http, {}, {}, {}};
  RecordedRequest &record = call.record;
  record.httpMethod = http.method;
  record.secure = http.secure;

  // The target splits at its first '?': path before it, raw query after.
  const qsizetype queryStart = http.target.indexOf('?');
  const QByteArray path = queryStart < 0 ? http.target : http.target.left(queryStart);
  const QByteArray query = queryStart < 0 ? QByteArray() : http.target.mid(queryStart + 1);
  // A wrong path returns 404 before the lock is taken, and it is never recorded.
  if (path != mOptions.path.toUtf8()) {
    HttpResponse notFound;
    notFound.status = 404;
    notFound.reason = "Not Found";
    notFound.body = "no such path";
    return notFound;
  }
  if (http.method == "GET") {
    // Empty pairs, as from "a=1&&b=2", are skipped. A malformed pair sets protocolError but
    // parsing goes on, so the last error seen is the one kept.
    for (const QByteArray &pair : query.split('&')) {
      if (pair.isEmpty()) continue;
      const qsizetype equals = pair.indexOf('=');
      const QByteArray name = equals < 0 ? pair : pair.left(equals);
      const QByteArray raw = equals < 0 ? QByteArray() : pair.mid(equals + 1);
      const std::optional<QByteArray> value = percentDecode(raw);
      if (equals < 0 || !value || name.contains('%')) {
        record.protocolError = QStringLiteral("malformed query pair %1").arg(QString::fromUtf8(pair));
        continue;
      }
      const QString decoded = QString::fromUtf8(*value);
      // The raw value must match encode() byte for byte: "a+b" or a lowercase "%2f" is flagged,
      // though the pair is still recorded.
      if (encode(decoded).toLatin1() != raw) {
        record.protocolError =
            QStringLiteral("%1 not encoded as the service signs it").arg(QString::fromUtf8(name));
      }
      record.parameters.emplace_back(QString::fromUtf8(name), decoded);
    }
  } else if (http.method == "POST") {
    // Only the multipart string parts become parameters; file parts are recorded by size and kept
    // in call.files for the method.
    if (!query.isEmpty()) record.protocolError = QStringLiteral("POST with a query");
    const FakeMultipart body = FakeMultipart::parse(http.header("content-type"), http.body);
    if (!body.error.isEmpty()) record.protocolError = body.error;
    record.parameters = body.strings;
    for (const auto &[name, data] : body.files) {
      record.fileSizes[name] = data.size();
      call.files[name] = data;
    }
  } else {
    record.protocolError = QStringLiteral("verb %1").arg(QString::fromLatin1(http.method));
  }
  // In params a repeated name keeps its last value, while record.parameters keeps every occurrence
  // in order.
  for (const auto &[name, value] : record.parameters) call.params[name] = value;
  record.method = call.param(QStringLiteral("method"));
  record.apiKeyValid = call.param(QStringLiteral("apiKey")) == mOptions.apiKey;
  // For a POST the signature covers only the string parts, never the file contents.
  record.signatureValid = call.param(QStringLiteral("callSignature")) ==
                          signatureOf(mOptions.secretKey, record.parameters);

  // The lock is held from here through method dispatch and recording, so methods from the table
  // run with the mutex held.
  std::lock_guard lock(mState->mutex);
  for (const auto &[id, password] : mState->clearPasswords) {
    for (const auto &[name, value] : record.parameters) {
      // A value matches if it equals a stored password, or contains it when the password has at
      // least 8 characters: "abcdefgh" is found inside "xabcdefghx".
      if (value == password || (password.size() >= 8 && value.contains(password))) {
        record.carriesClearPassword = true;
      }
    }
  }
  // Every reply from here on is recorded with its code, using -1 for replies that carry no service
  // error code.
  const auto finish = [&](HttpResponse response, int code) {
    record.replyCode = code;
    mState->requests.push_back(record);
    return response;
  };
  // A protocol error answers 400 before the key or signature is checked.
  if (!record.protocolError.isEmpty()) {
    HttpResponse bad;
    bad.status = 400;
    bad.reason = "Bad Request";
    bad.body = record.protocolError.toUtf8();
    return finish(bad, -1);
  }
  // The API key is checked before the signature, so a request failing both gets code 100.
  if (!record.apiKeyValid) return finish(xmlResponse(replyFor(FakeAnswer::error(100, QStringLiteral("Invalid API key")))), 100);
  if (!record.signatureValid) return finish(xmlResponse(replyFor(FakeAnswer::error(96, QStringLiteral("Invalid signature")))), 96);

  std::optional<FakeFault> fault;
  // Every fault for this method counts the call, even outside its window. A call in [nth, nth +
  // times) is hit: nth 2 and times 3 hit calls 2, 3 and 4. If several faults hit, the last one in
  // the list wins.
  for (State::ActiveFault &active : mState->faults) {
    if (active.fault.method != record.method) continue;
    ++active.seen;
    if (active.seen >= active.fault.nth && active.seen < active.fault.nth + active.fault.times) {
      fault = active.fault;
    }
  }
  using Kind = FakeFault::Kind;
  if (fault) {
    // These kinds answer without calling the method table, so the state is left unchanged.
    switch (fault->kind) {
      case Kind::ErrorCode:
        return finish(
            xmlResponse(replyFor(FakeAnswer::error(fault->code, fault->message)), fault->status),
            fault->code);
      case Kind::Close: {
        HttpResponse close;
        close.action = HttpResponse::Action::Close;
        return finish(close, -1);
      }
      case Kind::EmptyReply:
        return finish(xmlResponse({}, fault->status), -1);
      case Kind::NonXmlReply: {
        // xmlResponse gives status 200; replacing the headers swaps the XML content type for HTML.
        HttpResponse html = xmlResponse("<html><body><h1>Service Unavailable</h1></body></html>\n");
        html.headers = {{"Content-Type", "text/html"}};
        return finish(html, -1);
      }
      case Kind::FailWithoutErr:
        return finish(xmlResponse(declaration() + "<rsp stat=\"fail\"></rsp>\n"), -1);
      case Kind::Replace:
        return finish(xmlResponse(replyFor(FakeAnswer::ok(fault->message.toUtf8()))), 0);
      // The remaining kinds are applied after the method has run.
      default:
        break;
    }
  }

  const auto &table = fakeMethodTable();
  const auto method = table.find(record.method);
  FakeMethodContext context{*mState, mOptions, mStorage.path(), call};
  // An unknown method name answers error code 2.
  const FakeAnswer answer = method == table.end()
                                ? FakeAnswer::error(2, QStringLiteral("Unknown method"))
                                : method->second(context);
  HttpResponse response;
  // Raw bytes are sent only on success; a raw answer carrying an error code falls back to an XML
  // error.
  if (answer.raw && answer.code == 0) {
    response.headers.emplace_back("Content-Type", "application/octet-stream");
    response.body = *answer.raw;
  } else {
    response = xmlResponse(replyFor(answer));
  }
  int code = answer.code;
  // The method has already run here, so its state changes stay even when the reply fails, closes
  // or is delayed.
  if (fault) {
    switch (fault->kind) {
      case Kind::StoreThenFail:
        response =
            xmlResponse(replyFor(FakeAnswer::error(fault->code, fault->message)), fault->status);
        code = fault->code;
        break;
      case Kind::Stall:
        response.delayMs = fault->stallMs;
        break;
      case Kind::StoreThenClose:
        response.action = HttpResponse::Action::Close;
        code = -1;
        break;
      // The HTTP status changes, but the recorded code stays the answer's own.
      case Kind::Http500:
        response.status = 500;
        response.reason = "Internal Server Error";
        break;
      // Sends the reply one byte at a time, stallMs apart.
      case Kind::Trickle:
        response.trickleBytes = 1;
        response.trickleIntervalMs = fault->stallMs;
        break;
      default:
        break;
    }
  }
  return finish(response, code);
}

// Names are not checked for uniqueness. Both a SHA-1 hex of the password and the clear text are
// kept, the latter for the clear-password check in handle().
QString FakeHostoraService::addUser(const QString &userName, const QString &email,
                                    const QString &password) {
  std::lock_guard lock(mState->mutex);
  User user;
  user.userName = userName;
  // newId increments first, so on a fresh state the user is "u1001" and its Default group is
  // "g1002".
  user.userId = mState->newId("u");
  user.email = email;
  unsigned char digest[SHA_DIGEST_LENGTH];
  const QByteArray utf8 = password.toUtf8();
  SHA1(reinterpret_cast<const unsigned char *>(utf8.constData()), static_cast<size_t>(utf8.size()),
       digest);
  user.passwordSha1 =
      QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), SHA_DIGEST_LENGTH).toHex());
  mState->users[user.userId] = user;
  mState->clearPasswords[user.userId] = password;
  Group defaults;
  defaults.id = mState->newId("g");
  defaults.guid = QStringLiteral("guid-") + defaults.id;
  defaults.title = QStringLiteral("Default");
  defaults.ownerUserId = user.userId;
  mState->groups[defaults.id] = defaults;
  return user.userId;
}

// An unknown user gives an empty code.
QString FakeHostoraService::authCodeFor(const QString &userName) {
  std::lock_guard lock(mState->mutex);
  const User *user = mState->userByName(userName);
  if (user == nullptr) return {};
  const QString code = mState->newId("auth-");
  mState->authCodes[code] = user->userId;
  return code;
}

void FakeHostoraService::expireAuthCode(const QString &authCode) {
  std::lock_guard lock(mState->mutex);
  // Only marks the code as expired; its mapping to the user stays, and an unknown code is
  // accepted.
  mState->expiredCodes.insert(authCode);
}

void FakeHostoraService::setUserExpired(const QString &userName, bool expired) {
  std::lock_guard lock(mState->mutex);
  // An unknown name is silently ignored.
  if (User *user = mState->userByName(userName)) user->expired = expired;
}

void FakeHostoraService::setStorageLimit(const QString &userName, qint64 bytes) {
  std::lock_guard lock(mState->mutex);
  // An unknown name is silently ignored; -1 means unlimited.
  if (User *user = mState->userByName(userName)) user->storageLimitBytes = bytes;
}

QString FakeHostoraService::addGroup(const QString &userName, const QString &title,
                                     int templateId, const QString &accessLevel) {
  std::lock_guard lock(mState->mutex);
  const User *user = mState->userByName(userName);
  // An unknown user gives an empty id and adds nothing.
  if (user == nullptr) return {};
  Group group;
  group.id = mState->newId("g");
  group.guid = QStringLiteral("guid-") + group.id;
  group.title = title;
  group.ownerUserId = user->userId;
  group.templateId = templateId;
  group.accessLevel = accessLevel;
  mState->groups[group.id] = group;
  return group.id;
}

void FakeHostoraService::injectFault(const FakeFault &fault) {
  std::lock_guard lock(mState->mutex);
  // The counter starts at 0, so nth counts calls made after this injection.
  mState->faults.push_back({fault, 0});
}

void FakeHostoraService::clearFaults() {
  std::lock_guard lock(mState->mutex);
  mState->faults.clear();
}

std::vector<RecordedRequest> FakeHostoraService::requests() const {
  std::lock_guard lock(mState->mutex);
  // Returns a copy, taken under the lock.
  return mState->requests;
}

std::vector<RecordedRequest> FakeHostoraService::requestsFor(const QString &method) const {
  std::lock_guard lock(mState->mutex);
  std::vector<RecordedRequest> matching;
  for (const RecordedRequest &request : mState->requests) {
    if (request.method == method) matching.push_back(request);
  }
  return matching;
}

void FakeHostoraService::clearRequests() {
  std::lock_guard lock(mState->mutex);
  mState->requests.clear();
}

std::vector<FakeHostoraService::Group> FakeHostoraService::groups() const {
  std::lock_guard lock(mState->mutex);
  std::vector<Group> all;
  for (const auto &[id, group] : mState->groups) all.push_back(group);
  return all;
}

std::vector<FakeHostoraService::MediaSet> FakeHostoraService::mediaSets() const {
  std::lock_guard lock(mState->mutex);
  std::vector<MediaSet> all;
  for (const auto &[id, set] : mState->sets) all.push_back(set);
  return all;
}

std::vector<FakeHostoraService::Media> FakeHostoraService::media() const {
  std::lock_guard lock(mState->mutex);
  std::vector<Media> all;
  for (const auto &[id, medium] : mState->media) all.push_back(medium);
  return all;
}

std::optional<FakeHostoraService::User> FakeHostoraService::user(const QString &userName) const {
  std::lock_guard lock(mState->mutex);
  const User *found = mState->userByName(userName);
  if (found == nullptr) return std::nullopt;
  return *found;
}

// Reads the file under the lock; an unknown id or a file that cannot be opened gives an empty
// array.
QByteArray FakeHostoraService::storedBytes(const QString &mediaId) const {
  std::lock_guard lock(mState->mutex);
  const auto it = mState->media.find(mediaId);
  if (it == mState->media.end()) return {};
  QFile file(it->second.storagePath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets without a default medium and partly received media are counted separately, so one failed
// upload can add two.
int FakeHostoraService::unfinishedUploads() const {
  std::lock_guard lock(mState->mutex);
  int unfinished = 0;
  for (const auto &[id, set] : mState->sets) {
    if (set.defaultMediaId.isEmpty()) ++unfinished;
  }
  for (const auto &[id, medium] : mState->media) {
    if (medium.received != medium.dataLength) ++unfinished;
  }
  return unfinished;
}

}  // namespace vesk::test
