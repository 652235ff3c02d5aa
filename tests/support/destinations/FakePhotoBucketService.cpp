/*
 * Runs a TLS loopback fake of an OAuth-signed photo-hosting API that tells a main host from a
 * per-user subdomain by the request's Host header. handle gathers query and multipart fields into
 * a Call, recomputes the HMAC-SHA1 signature for every path except /time and the /apilogin pages,
 * then either applies a counted fault chosen by path prefix or lets answer act on shared state.
 * The sign-in flow runs /login/request on the main host, a fetch of /apilogin/login that grants
 * the request token, and /login/access, which trades it for an access token; album, upload and
 * media requests then go to the subdomain. Shared state is guarded by mMutex, and each request is
 * recorded.
 */
#include "FakePhotoBucketService.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QUrl>
#include <algorithm>

#include "FakeMultipart.h"
#include "destinations/photobucket/PhotoBucketServiceSettings.h"
#include "platform/UserDefaults.h"

namespace vesk::test {

namespace {

// Wraps content in the OK response envelope.
QByteArray ok(const QByteArray &content) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response><status>OK</status><content>" +
         content + "</content><format>xml</format></response>";
}

// Builds the error envelope with an escaped message and a numeric code.
QByteArray exception(int code, const QString &message) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response><status>Exception</status>"
         "<message>" +
         message.toHtmlEscaped().toUtf8() + "</message><code>" + QByteArray::number(code) +
         "</code><format>xml</format></response>";
}

// The service's own encoding: everything but letters, digits, '-', '.' and '_'.
QString encode(const QString &text) {
  // Encoding '~' as well means "accsecret~1" becomes "accsecret%7E1".
  return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArray(), "~"));
}

// Splits on '&' and percent-decodes names and values, keeping order and duplicates and giving a
// piece without '=' an empty value.
std::vector<std::pair<QString, QString>> parseQuery(const QByteArray &query) {
  std::vector<std::pair<QString, QString>> pairs;
  for (const QByteArray &piece : query.split('&')) {
    if (piece.isEmpty()) continue;
    const qsizetype equals = piece.indexOf('=');
    pairs.emplace_back(
        QUrl::fromPercentEncoding(equals < 0 ? piece : piece.left(equals)),
        QUrl::fromPercentEncoding(equals < 0 ? QByteArray() : piece.mid(equals + 1)));
  }
  return pairs;
}

}  // namespace

FakePhotoBucketService::FakePhotoBucketService(const QString &userName) : mUserName(userName) {
  mCA = std::make_unique<LocalCertificateAuthority>(mDir.path(), QStringLiteral("PB Fake CA"));
  const auto files = mCA->issueServerCertificate(
      QStringLiteral("photobucket"), {QStringLiteral("localhost")}, {QStringLiteral("127.0.0.1")});
  mServer = std::make_unique<LoopbackHttpServer>(
      [this](const HttpRequest &request) { return handle(request); }, files);
}

QString FakePhotoBucketService::mainHost() const { return mServer->hostAndPort(); }

// The subdomain names the same port under localhost, so it reaches this server; answer tells it
// from the main host only by comparing the Host header with mainHost.
QString FakePhotoBucketService::subdomain() const {
  return QStringLiteral("localhost:%1").arg(mServer->port());
}

void FakePhotoBucketService::install() const {
  UserDefaults &defaults = UserDefaults::standard();
  defaults.setString(QStringLiteral("https://") + mainHost(),
                     PhotoBucketServiceSettings::kAPIHostKey);
  defaults.setString(kConsumerKey, PhotoBucketServiceSettings::kAPIKeyKey);
  defaults.setString(kConsumerSecret, PhotoBucketServiceSettings::kSecretKeyKey);
  defaults.setString(caCertificateFile(), PhotoBucketServiceSettings::kCACertificatesKey);
  defaults.synchronize();
}

// Shares mNext with the login flow and uploads, so issued tokens never repeat; the secret contains
// '~', which encode writes as %7E.
std::pair<QString, QString> FakePhotoBucketService::issueAccessToken() {
  std::lock_guard lock(mMutex);
  ++mNext;
  const QString token = QStringLiteral("ACC%1.token").arg(mNext);
  const QString secret = QStringLiteral("accsecret~%1").arg(mNext);
  mAccessTokens[token] = secret;
  return {token, secret};
}

void FakePhotoBucketService::revokeTokens() {
  std::lock_guard lock(mMutex);
  mAccessTokens.clear();
}

void FakePhotoBucketService::addAlbum(const QString &name) {
  std::lock_guard lock(mMutex);
  mAlbums.append(name);
}

QStringList FakePhotoBucketService::albums() const {
  std::lock_guard lock(mMutex);
  return mAlbums;
}

std::map<QString, QByteArray> FakePhotoBucketService::media() const {
  std::lock_guard lock(mMutex);
  return mMedia;
}

void FakePhotoBucketService::removeMedia(const QString &url) {
  std::lock_guard lock(mMutex);
  mMedia.erase(url);
  mMediaInfo.erase(url);
}

// The fault applies to the next count requests whose path starts with pathPrefix.
void FakePhotoBucketService::setFault(const QString &pathPrefix, int code, int count) {
  std::lock_guard lock(mMutex);
  mFaults[pathPrefix] = {code, count};
}

void FakePhotoBucketService::spoilAnswers(const QString &pathPrefix, SpoiledAnswer how,
                                          int pauseMs) {
  std::lock_guard lock(mMutex);
  // Acts and then spoils the answer of up to 1000 matching requests, passing pauseMs on to spoil.
  mFaults[pathPrefix] = {0, 1000, how, pauseMs};
}

QString FakePhotoBucketService::uploadPath(const QString &album) const {
  // User and album are encoded as one piece, so the '/' between them travels as %2F: user alice
  // and album Trip give /album/alice%2FTrip/upload.
  return QStringLiteral("/album/") + encode(mUserName + u'/' + album) + QStringLiteral("/upload");
}

void FakePhotoBucketService::clearFaults() {
  std::lock_guard lock(mMutex);
  mFaults.clear();
}

void FakePhotoBucketService::setNextStep(const QString &nextStep) {
  std::lock_guard lock(mMutex);
  mNextStep = nextStep;
}

std::vector<FakePhotoBucketService::Call> FakePhotoBucketService::calls() const {
  std::lock_guard lock(mMutex);
  return mCalls;
}

QStringList FakePhotoBucketService::requestLines() const {
  QStringList lines;
  for (const Call &call : calls())
    lines.append(QString::fromLatin1(call.httpMethod) + u' ' + call.path);
  return lines;
}

void FakePhotoBucketService::clearCalls() {
  std::lock_guard lock(mMutex);
  mCalls.clear();
}

// Access tokens are looked up before request tokens; an unknown or empty token gives an empty
// secret, so the signing key ends in '&'. Called under mMutex.
QString FakePhotoBucketService::tokenSecretOf(const QString &token) const {
  if (const auto access = mAccessTokens.find(token); access != mAccessTokens.end())
    return access->second;
  if (const auto request = mRequestTokens.find(token); request != mRequestTokens.end())
    return request->second;
  return {};
}

HttpResponse FakePhotoBucketService::handle(const HttpRequest &request) {
  Call call;
  call.httpMethod = request.method;
  call.host = QString::fromUtf8(request.header("host"));
  const qsizetype question = request.target.indexOf('?');
  call.path = QString::fromUtf8(question < 0 ? request.target : request.target.left(question));
  if (question >= 0) call.parameters = parseQuery(request.target.mid(question + 1));
  // Only a non-empty POST body is parsed as multipart; its fields follow the query parameters.
  if (request.method == "POST" && !request.body.isEmpty()) {
    const FakeMultipart body = FakeMultipart::parse(request.header("content-type"), request.body);
    for (const auto &entry : body.strings) call.parameters.push_back(entry);
    for (const auto &[name, bytes] : body.files) call.files[name] = bytes;
  }

  HttpResponse response;
  std::lock_guard lock(mMutex);
  // /time and the /apilogin pages are unsigned; their signatureValid stays false, which answer
  // never checks on those paths.
  if (call.path != QLatin1String("/time") && !call.path.startsWith(QLatin1String("/apilogin"))) {
    // The signature as the service checks it.
    QString given;
    std::vector<std::pair<QString, QString>> sorted;
    for (const auto &entry : call.parameters) {
      if (entry.first == QLatin1String("oauth_signature"))
        given = entry.second;
      else
        sorted.push_back(entry);
    }
    // Sorts by name ignoring case; the sort is stable, so equal names keep their sent order, query
    // before body.
    std::ranges::stable_sort(sorted, [](const auto &a, const auto &b) {
      return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    QStringList pairs;
    // Values are encoded but names are not.
    for (const auto &[name, value] : sorted) pairs.append(name + u'=' + encode(value));
    // A _method of DELETE signs as DELETE even though the request is a POST.
    const QString verb = call.value(QStringLiteral("_method")) == QLatin1String("DELETE")
                             ? QStringLiteral("DELETE")
                             : QString::fromLatin1(call.httpMethod);
    call.baseText = verb + u'&' + encode(QStringLiteral("http://") + mainHost()) +
                    encode(call.path) + u'&' + encode(pairs.join(u'&'));
    // The key joins the consumer secret and the token secret with '&'; the base64 HMAC-SHA1 of the
    // base text under it must equal oauth_signature.
    const QString key =
        kConsumerSecret + u'&' + tokenSecretOf(call.value(QStringLiteral("oauth_token")));
    const QString expected =
        QString::fromLatin1(QMessageAuthenticationCode::hash(call.baseText.toUtf8(), key.toUtf8(),
                                                             QCryptographicHash::Sha1)
                                .toBase64());
    // Besides the signature, the consumer key must match and the timestamp must equal kTime, the
    // value /time returns.
    call.signatureValid = !given.isEmpty() && given == expected &&
                          call.value(QStringLiteral("oauth_consumer_key")) == kConsumerKey &&
                          call.value(QStringLiteral("oauth_timestamp")) == kTime;
  }
  // Prefixes are tried in map order, and the first with count left is used, once per request.
  for (auto &[prefix, fault] : mFaults) {
    if (!call.path.startsWith(prefix) || fault.count <= 0) continue;
    --fault.count;
    if (fault.afterActing) {
      // The service does the work; only its answer goes astray.
      response.body = answer(call, response);
      mCalls.push_back(call);
      spoil(response, *fault.afterActing, fault.pauseMs);
      return response;
    }
    mCalls.push_back(call);
    // Code 0 drops the connection without acting; the call is still recorded.
    if (fault.code == 0) {
      response.action = HttpResponse::Action::Close;
      return response;
    }
    response.body = exception(fault.code, QStringLiteral("Injected"));
    return response;
  }
  // answer may set headers, so it gets the response as well as producing its body.
  response.body = answer(call, response);
  mCalls.push_back(call);
  return response;
}

QByteArray FakePhotoBucketService::answer(Call &call, HttpResponse &response) {
  const QString path = call.path;
  // Main-host requests are recognised by the Host header alone.
  const bool onMain = call.host == mainHost();
  if (path == QLatin1String("/time")) {
    response.headers.emplace_back("Content-Type", "text/plain");
    return kTime.toUtf8();
  }
  // The login page grants a known request token without a signature, for /login/access to accept
  // later.
  if (path == QLatin1String("/apilogin/login")) {
    const QString token = call.value(QStringLiteral("oauth_token"));
    if (!mRequestTokens.contains(token)) return "<html>Unknown request</html>";
    mGranted.insert(token);
    return "<html>Vesk may now use your account</html>";
  }
  response.headers.emplace_back("Content-Type", "text/xml");
  // Every other path needs a valid signature.
  if (!call.signatureValid) return exception(6, QStringLiteral("Authentication failed signature"));
  const QString token = call.value(QStringLiteral("oauth_token"));

  if (path == QLatin1String("/login/request") && onMain) {
    ++mNext;
    const QString requestToken = QStringLiteral("REQ%1.token").arg(mNext);
    const QString secret = QStringLiteral("reqsecret%1").arg(mNext);
    mRequestTokens[requestToken] = secret;
    // next_step points at this server's login page unless setNextStep gave another.
    const QString next = mNextStep.isEmpty()
                             ? QStringLiteral("https://%1/apilogin/login").arg(mainHost())
                             : mNextStep;
    // Clears the XML content type set above and answers as plain text.
    response.headers.clear();
    response.headers.emplace_back("Content-Type", "text/plain");
    return QStringLiteral("oauth_token=%1&oauth_token_secret=%2&next_step=%3")
        .arg(encode(requestToken), encode(secret), encode(next))
        .toUtf8();
  }
  if (path == QLatin1String("/login/access") && onMain) {
    // A request token is usable once: it leaves both the granted set and the request tokens here.
    if (!mGranted.contains(token)) return exception(7, QStringLiteral("Token not authorized"));
    mGranted.erase(token);
    mRequestTokens.erase(token);
    ++mNext;
    const QString access = QStringLiteral("ACC%1.token").arg(mNext);
    const QString secret = QStringLiteral("accsecret~%1").arg(mNext);
    mAccessTokens[access] = secret;
    response.headers.clear();
    response.headers.emplace_back("Content-Type", "text/plain");
    return QStringLiteral(
               "oauth_token=%1&oauth_token_secret=%2&username=%3&subdomain=%4&homeurl=%5")
        .arg(encode(access), encode(secret), encode(mUserName), encode(subdomain()),
             encode(QStringLiteral("http://s.pbfake.test/home/") + mUserName))
        .toUtf8();
  }
  // Everything beyond the login exchange must go to the subdomain with a live access token.
  if (onMain) return exception(404, QStringLiteral("Not on the main host"));
  if (!mAccessTokens.contains(token)) return exception(7, QStringLiteral("Invalid token"));

  const QString userAlbum = QStringLiteral("/album/") + encode(mUserName);
  if (path == userAlbum && call.httpMethod == "POST") {
    const QString name = call.value(QStringLiteral("name"));
    mAlbums.append(name);
    return ok("<album name=\"" + name.toHtmlEscaped().toUtf8() + "\"/>");
  }
  if (path.startsWith(QLatin1String("/album/")) && path.endsWith(QLatin1String("/upload"))) {
    // Strips the 7-character "/album/" and "/upload" from the ends: "/album/alice%2FTrip/upload"
    // gives "alice%2FTrip", decoded to "alice/Trip"; the album is everything after the first '/'.
    const QString identifier =
        QUrl::fromPercentEncoding(path.mid(7, path.size() - 7 - 7).toUtf8());  // "user/album"
    const QString album = identifier.section(u'/', 1);
    if (identifier.section(u'/', 0, 0) != mUserName || !mAlbums.contains(album))
      return exception(107, QStringLiteral("Album not found"));
    ++mNext;
    // mNext numbers the file, so each upload gets a new URL, which keys both mMedia and
    // mMediaInfo.
    const QString url =
        QStringLiteral("http://i.pbfake.test/albums/%1/%2/%3.png").arg(mUserName, album).arg(mNext);
    const QString browse = QStringLiteral("http://s.pbfake.test/albums/%1/?action=view&current=%2.png")
                               .arg(mUserName)
                               .arg(mNext);
    mMedia[url] = call.files[QStringLiteral("uploadfile")];
    mMediaInfo[url] = {album, call.value(QStringLiteral("title")), browse,
                       QDateTime::currentSecsSinceEpoch()};
    return ok("<url>" + url.toUtf8() + "</url><browseurl>" + browse.toHtmlEscaped().toUtf8() +
              "</browseurl><type>image</type>");
  }
  if (path.startsWith(QLatin1String("/album/")) && call.httpMethod == "GET") {
    // The album and its media, each with its upload time, as the service lists them.
    const QString identifier = QUrl::fromPercentEncoding(path.mid(7).toUtf8());  // "user/album"
    const QString album = identifier.section(u'/', 1);
    if (identifier.section(u'/', 0, 0) != mUserName || !mAlbums.contains(album))
      return exception(107, QStringLiteral("Album not found"));
    QByteArray list = "<album name=\"" + album.toHtmlEscaped().toUtf8() + "\" photo_count=\"0\">";
    // Lists this album's media in URL order, skipping entries whose bytes have been removed.
    for (const auto &[url, info] : mMediaInfo) {
      if (info.album != album || !mMedia.contains(url)) continue;
      list += "<media type=\"image\" public=\"1\" uploaddate=\"" +
              QByteArray::number(info.uploaded) + "\"><browseurl>" +
              info.browseUrl.toHtmlEscaped().toUtf8() + "</browseurl><url>" + url.toUtf8() +
              "</url><title>" + info.title.toHtmlEscaped().toUtf8() + "</title></media>";
    }
    return ok(list + "</album>");
  }
  if (path.startsWith(QLatin1String("/media/"))) {
    // The media URL travels percent-encoded after "/media/"; a _method of DELETE removes it, and
    // any other request only echoes it.
    const QString url = QUrl::fromPercentEncoding(path.mid(7).toUtf8());
    if (!mMedia.contains(url)) return exception(148, QStringLiteral("Media not found"));
    if (call.value(QStringLiteral("_method")) == QLatin1String("DELETE")) {
      mMedia.erase(url);
      mMediaInfo.erase(url);
    }
    return ok("<media><url>" + url.toUtf8() + "</url></media>");
  }
  return exception(404, QStringLiteral("No such resource"));
}

}  // namespace vesk::test
