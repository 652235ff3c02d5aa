/*
 * Serves a scripted copy of the video service's HTTP API from a loopback server, optionally over
 * TLS with a certificate from a local authority. Each request goes through handle(), which takes a
 * locked snapshot of the options, interceptor and token, checks the client ID, token and developer
 * key, and then routes to sign-in, the uploads feed, an upload, or a single entry's read or
 * delete. Every request is recorded on the way out, together with the status it got. Rule breaks
 * are added to a violations list rather than thrown. Videos, tokens and recorded requests live
 * behind one mutex that the server thread and the test thread share.
 */
#include "FakeYoutubeService.h"

#include <QUrl>
#include <algorithm>
#include <QUrlQuery>
#include <QUuid>
#include <QXmlStreamReader>

namespace vesk::test {

namespace {

constexpr const char *kAtom = "http://www.w3.org/2005/Atom";
constexpr const char *kMedia = "http://search.yahoo.com/mrss/";
constexpr const char *kCategories = "http://gdata.youtube.com/schemas/2007/categories.cat";
constexpr const char *kDeveloperTags = "http://gdata.youtube.com/schemas/2007/developertags.cat";

// Only 200 and 201 get their own reason phrase; any other status is sent as "Error".
HttpResponse reply(int status, const QByteArray &type, const QByteArray &body) {
  HttpResponse response;
  response.status = status;
  response.reason = status == 200 ? "OK" : status == 201 ? "Created" : "Error";
  response.headers = {{"Content-Type", type}};
  response.body = body;
  return response;
}

// Failures use the service's plain-text error form, e.g. refuse(401, "TokenExpired") sends the
// body "Error=TokenExpired\n".
HttpResponse refuse(int status, const QByteArray &name) {
  return reply(status, "text/plain", "Error=" + name + "\n");
}

// The media:group of an upload's entry: title, categories by scheme and keywords.
struct MediaGroup {
  QString title;
  std::map<QString, QString> categories;  // scheme -> value
  QString keywords;
  bool found = false;
};

// Tracks element depth so that only a media:group sitting directly under a root Atom entry counts,
// and only title, category and keywords inside that group are read.
MediaGroup readMediaGroup(const QByteArray &entry) {
  MediaGroup group;
  QXmlStreamReader reader(entry);
  bool inGroup = false;
  bool rootIsEntry = false;
  int depth = 0;
  while (!reader.atEnd()) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::EndElement) {
      if (reader.namespaceUri() == QLatin1String(kMedia) &&
          reader.name() == QLatin1String("group")) {
        inGroup = false;
      }
      // Elements read with readElementText() never reach this branch because that call consumes
      // their end tag, so each of those reads undoes its own increment instead.
      --depth;
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    ++depth;
    if (depth == 1) {
      rootIsEntry =
          reader.namespaceUri() == QLatin1String(kAtom) && reader.name() == QLatin1String("entry");
      continue;
    }
    const bool media = reader.namespaceUri() == QLatin1String(kMedia);
    if (media && reader.name() == QLatin1String("group") && depth == 2) {
      inGroup = group.found = true;
    } else if (inGroup && media && reader.name() == QLatin1String("title")) {
      group.title = reader.readElementText();
      --depth;
    } else if (inGroup && media && reader.name() == QLatin1String("category")) {
      const QString scheme = reader.attributes().value(QLatin1String("scheme")).toString();
      // A repeated scheme keeps the last value, so an entry with two categories of one scheme
      // still ends up with a single key.
      group.categories[scheme] = reader.readElementText();
      --depth;
    } else if (inGroup && media && reader.name() == QLatin1String("keywords")) {
      group.keywords = reader.readElementText();
      --depth;
    }
  }
  // A malformed document or a different root element makes the whole group count as missing, even
  // if its fields were read.
  if (reader.hasError() || !rootIsEntry) group.found = false;
  return group;
}

}  // namespace

// When TLS is on, the certificate is issued into the temporary directory and names both localhost
// and 127.0.0.1. The server is created last, after the token exists, because its handler may run
// at once and reads the token.
FakeYoutubeService::FakeYoutubeService(Options options) : mOptions(std::move(options)) {
  std::optional<LoopbackHttpServer::TlsFiles> tls;
  if (mOptions.tls) {
    mAuthority =
        std::make_unique<LocalCertificateAuthority>(mDir.path(), QStringLiteral("YouTube Fake CA"));
    tls = mAuthority->issueServerCertificate(
        QStringLiteral("youtube"), {QStringLiteral("localhost")}, {QStringLiteral("127.0.0.1")});
  }
  // Id128 gives bare hex digits with no braces or dashes, so the token can be placed into an
  // Authorization header unchanged.
  mToken = QUuid::createUuid().toString(QUuid::Id128);
  mServer = std::make_unique<LoopbackHttpServer>(
      [this](const HttpRequest &request) { return handle(request); }, tls);
}

// The server is stopped first because the mutex, videos and requests are declared after it and are
// destroyed before it, while its handler still uses them.
FakeYoutubeService::~FakeYoutubeService() { mServer->stop(); }

QString FakeYoutubeService::baseURL() const {
  return (mOptions.tls ? QStringLiteral("https://") : QStringLiteral("http://")) +
         mServer->hostAndPort();
}

void FakeYoutubeService::setInterceptor(Interceptor interceptor) {
  const std::scoped_lock lock(mMutex);
  mInterceptor = std::move(interceptor);
}

void FakeYoutubeService::setPassword(const QString &password) {
  const std::scoped_lock lock(mMutex);
  mOptions.password = password;
}

QString FakeYoutubeService::authToken() const {
  const std::scoped_lock lock(mMutex);
  return mToken;
}

std::vector<YoutubeRequest> FakeYoutubeService::requests() const {
  const std::scoped_lock lock(mMutex);
  return mRequests;
}

QStringList FakeYoutubeService::requestLines() const {
  QStringList lines;
  for (const YoutubeRequest &request : requests()) {
    lines << QString::fromLatin1(request.method + ' ' + request.path);
  }
  return lines;
}

QStringList FakeYoutubeService::violations() const {
  const std::scoped_lock lock(mMutex);
  return mViolations;
}

void FakeYoutubeService::clearRequests() {
  const std::scoped_lock lock(mMutex);
  mRequests.clear();
}

QString FakeYoutubeService::addVideo(const QString &videoId, const QString &title,
                                     qint64 secondsAgo) {
  const std::scoped_lock lock(mMutex);
  // An existing id is overwritten. Its published time is set back by secondsAgo, which orders the
  // uploads feed.
  mVideos[videoId] = {title, QDateTime::currentDateTimeUtc().addSecs(-secondsAgo)};
  return selfLink(videoId);
}

std::map<QString, QString> FakeYoutubeService::videos() const {
  const std::scoped_lock lock(mMutex);
  std::map<QString, QString> titles;
  for (const auto &[id, video] : mVideos) titles[id] = video.title;
  return titles;
}

void FakeYoutubeService::expireToken() {
  const std::scoped_lock lock(mMutex);
  // Every token handed out earlier stays listed, so any of them is later refused as expired and
  // not as invalid.
  mExpiredTokens << mToken;
  mToken = QUuid::createUuid().toString(QUuid::Id128);
}

void FakeYoutubeService::spoilUploadAnswers(std::optional<SpoiledAnswer> how, int pauseMs) {
  const std::scoped_lock lock(mMutex);
  mSpoiledUploads = how;
  mSpoilPauseMs = pauseMs;
}

bool FakeYoutubeService::hasVideo(const QString &videoId) const {
  const std::scoped_lock lock(mMutex);
  return mVideos.contains(videoId);
}

QString FakeYoutubeService::selfLink(const QString &videoId) const {
  // Reads mOptions.user without the lock; no setter changes the user.
  return QStringLiteral("%1/feeds/api/users/%2/uploads/%3").arg(baseURL(), mOptions.user, videoId);
}

void FakeYoutubeService::violation(const QString &text) {
  const std::scoped_lock lock(mMutex);
  mViolations << text;
}

// A missing id still yields an entry, titled "video" and published now. Only the title is escaped;
// the id is placed into the XML as it is.
QByteArray FakeYoutubeService::entryFor(const QString &videoId) const {
  const auto video = mVideos.find(videoId);
  const QString title = video == mVideos.end() ? QStringLiteral("video") : video->second.title;
  const QDateTime published =
      video == mVideos.end() ? QDateTime::currentDateTimeUtc() : video->second.published;
  return QStringLiteral(
             "<entry>"
             "<id>http://gdata.youtube.com/feeds/api/videos/%1</id>"
             "<published>%4</published>"
             "<title type='text'>%5</title>"
             "<link rel='alternate' type='text/html' href='%2/watch?v=%1'/>"
             "<link rel='self' type='application/atom+xml' href='%3'/>"
             "</entry>")
      .arg(videoId, baseURL(), selfLink(videoId),
           published.toString(Qt::ISODateWithMs), title.toHtmlEscaped())
      .toUtf8();
}

// The entry as a document of its own, as the service answers an upload or an entry's read.
static QByteArray entryDocument(const QByteArray &entry) {
  // entryFor emits a single bare "<entry>", and this replaces it with an XML declaration and the
  // Atom and media namespaces.
  QByteArray document = entry;
  document.replace("<entry>", "<?xml version='1.0' encoding='UTF-8'?>"
                              "<entry xmlns='http://www.w3.org/2005/Atom' "
                              "xmlns:media='http://search.yahoo.com/mrss/'>");
  return document;
}

HttpResponse FakeYoutubeService::handle(const HttpRequest &request) {
  YoutubeRequest record;
  record.method = request.method;
  const qsizetype question = request.target.indexOf('?');
  // A target of "/x?a=b" is split into the path "/x" and the query "a=b"; a target without '?'
  // gets an empty query.
  record.path = question < 0 ? request.target : request.target.left(question);
  record.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
  record.secure = request.secure;
  Options options;
  Interceptor interceptor;
  QString token;
  {
    const std::scoped_lock lock(mMutex);
    // Copies are taken so that the checks below run without holding the mutex, which finish() and
    // violation() lock themselves.
    options = mOptions;
    interceptor = mInterceptor;
    token = mToken;
  }
  const auto finish = [&](HttpResponse response) {
    // A response that closes the connection is recorded with status 0. A request's body is kept
    // only when checkUpload did not already split it into an entry and a video.
    record.status = response.action == HttpResponse::Action::Close ? 0 : response.status;
    if (record.entry.isEmpty() && record.videoBytes == 0) record.body = request.body;
    const std::scoped_lock lock(mMutex);
    mRequests.push_back(record);
    return response;
  };
  if (mOptions.tls != request.secure) violation(QStringLiteral("plain HTTP to a TLS service"));
  if (!request.header("user-agent").contains(options.clientID.toUtf8())) {
    violation(QStringLiteral("%1 %2 without the client ID in User-Agent")
                  .arg(QString::fromLatin1(request.method), QString::fromLatin1(record.path)));
  }
  if (interceptor) {
    // An interceptor's answer skips every check below, but the client-ID and TLS checks above have
    // already run.
    if (auto response = interceptor(request)) return finish(*response);
  }
  // Sign-in is the only route that needs no token or developer key.
  if (record.path == "/accounts/ClientLogin") return finish(signIn(request, record));

  // Everything else carries the token and the developer key. A token the service dropped is
  // refused as expired, which is no fault of the client's.
  bool expired = false;
  {
    const std::scoped_lock lock(mMutex);
    for (const QString &old : mExpiredTokens)
      expired = expired || request.header("authorization") == "GoogleLogin auth=" + old.toUtf8();
  }
  // The expired-token test comes before the token comparison, so a stale token is refused without
  // being listed as a violation.
  if (expired) return finish(refuse(401, "TokenExpired"));
  if (request.header("authorization") != "GoogleLogin auth=" + token.toUtf8()) {
    violation(QStringLiteral("%1 %2 without the sign-in token")
                  .arg(QString::fromLatin1(request.method), QString::fromLatin1(record.path)));
    return finish(refuse(401, "TokenInvalid"));
  }
  if (request.header("x-gdata-key") != "key=" + options.developerKey.toUtf8()) {
    violation(QStringLiteral("wrong X-GData-Key"));
    return finish(refuse(403, "InvalidKey"));
  }
  // With the default user this is "/feeds/api/users/vesktester/uploads".
  const QByteArray prefix = "/feeds/api/users/" + options.user.toUtf8() + "/uploads";
  if (record.path == prefix) {
    if (request.method == "GET") {
      // The account's uploads, newest first, as the service lists them.
      QByteArray feed =
          "<?xml version='1.0' encoding='UTF-8'?><feed xmlns='http://www.w3.org/2005/Atom' "
          "xmlns:media='http://search.yahoo.com/mrss/'><id>uploads</id>";
      {
        const std::scoped_lock lock(mMutex);
        std::vector<std::pair<QDateTime, QString>> newest;
        for (const auto &[id, video] : mVideos) newest.emplace_back(video.published, id);
        // Sorting the reverse range orders the pairs descending, so the newest video comes first
        // and equal times fall back to descending id.
        std::sort(newest.rbegin(), newest.rend());
        for (const auto &[published, id] : newest) feed += entryFor(id);
      }
      return finish(reply(200, "application/atom+xml", feed + "</feed>"));
    }
    if (request.method == "POST") {
      HttpResponse answer = upload(request, record, options.user.toUtf8());
      std::optional<SpoiledAnswer> spoiled;
      int pauseMs = 0;
      {
        const std::scoped_lock lock(mMutex);
        spoiled = mSpoiledUploads;
        pauseMs = mSpoilPauseMs;
      }
      // The video is in; only the answer goes astray.
      if (spoiled && answer.status == 201) spoil(answer, *spoiled, pauseMs);
      return finish(answer);
    }
  }
  if (record.path.startsWith(prefix + '/')) {
    // For the path "/feeds/api/users/vesktester/uploads/vid1AbC_-" the id is "vid1AbC_-".
    const QString videoId = QString::fromUtf8(record.path.mid(prefix.size() + 1));
    if (!hasVideo(videoId)) return finish(refuse(404, "ResourceNotFound"));
    if (request.method == "GET") {
      QByteArray entry;
      {
        const std::scoped_lock lock(mMutex);
        // entryFor reads mVideos, so it is called under the lock.
        entry = entryDocument(entryFor(videoId));
      }
      return finish(reply(200, "application/atom+xml", entry));
    }
    if (request.method == "DELETE") {
      {
        const std::scoped_lock lock(mMutex);
        mVideos.erase(videoId);
      }
      return finish(reply(200, "text/plain", {}));
    }
  }
  violation(QStringLiteral("unknown request %1 %2")
                .arg(QString::fromLatin1(request.method), QString::fromLatin1(record.path)));
  // Anything not matched above, including a wrong method on a known path, ends here as a
  // violation.
  return finish(refuse(404, "NotFound"));
}

HttpResponse FakeYoutubeService::signIn(const HttpRequest &request, YoutubeRequest &) {
  Options options;
  {
    const std::scoped_lock lock(mMutex);
    options = mOptions;
  }
  // The content type must match exactly, so a value with a charset parameter is refused.
  if (request.method != "POST" ||
      request.header("content-type") != "application/x-www-form-urlencoded") {
    violation(QStringLiteral("sign-in not a form POST"));
    return refuse(400, "BadRequest");
  }
  const QList<QByteArray> fields = request.body.split('&');
  QStringList names;
  std::map<QString, QString> values;
  for (const QByteArray &field : fields) {
    const qsizetype equals = field.indexOf('=');
    // A field without '=' gets its whole text as both name and value, because left(-1) and mid(0)
    // each return the full field.
    const QString name = QString::fromUtf8(field.left(equals));
    names << name;
    // Only %XX escapes in values are decoded; names are taken raw.
    values[name] = QString::fromUtf8(QByteArray::fromPercentEncoding(field.mid(equals + 1)));
  }
  // The field names must appear in exactly this order, with no extras, so a reordered form is a
  // violation even if every value is right.
  if (names != QStringList{"Email", "Passwd", "service", "source"} ||
      values["service"] != "youtube" || values["source"] != options.clientID) {
    violation(QStringLiteral("sign-in form fields: %1").arg(names.join(',')));
    return refuse(400, "BadRequest");
  }
  // Wrong credentials are an ordinary refusal and not a violation, so tests can exercise a bad
  // password.
  if (values["Email"] != options.user || values["Passwd"] != options.password) {
    return refuse(403, "BadAuthentication");
  }
  const std::scoped_lock lock(mMutex);
  // Hands out the token under the lock, so it is the one expireToken() last set.
  return reply(200, "text/plain", "SID=sid\nLSID=lsid\nAuth=" + mToken.toUtf8() + "\n");
}

bool FakeYoutubeService::checkUpload(const HttpRequest &request, YoutubeRequest &record) {
  const QByteArray type = request.header("content-type");
  const QByteArray marker = "multipart/related; boundary=\"";
  if (!type.startsWith(marker) || !type.endsWith('"')) {
    violation(QStringLiteral("upload content type %1").arg(QString::fromLatin1(type)));
    return false;
  }
  // For the type multipart/related; boundary="b", the boundary line is "--b".
  const QByteArray boundary = "--" + type.mid(marker.size(), type.size() - marker.size() - 1);
  const QByteArray &body = request.body;
  const QByteArray entryHead =
      boundary + "\r\nContent-Type: application/atom+xml; charset=UTF-8\r\n\r\n";
  const QByteArray videoHead =
      "\r\n" + boundary +
      "\r\nContent-Type: video/mp4\r\nContent-Transfer-Encoding: binary\r\n\r\n";
  const QByteArray tail = "\r\n" + boundary + "--\r\n";
  const qsizetype videoAt = body.indexOf(videoHead);
  // The body must be the entry part first, then the video part, then the closing boundary. The
  // first video header found marks where the entry part ends.
  if (!body.startsWith(entryHead) || videoAt < 0 || !body.endsWith(tail)) {
    violation(QStringLiteral("upload body framing"));
    return false;
  }
  record.entry = body.mid(entryHead.size(), videoAt - entryHead.size());
  const qsizetype videoStart = videoAt + videoHead.size();
  // With boundary "--b" the tail is 9 bytes, so a 1209-byte body whose video starts at offset 200
  // gives 1000 video bytes.
  record.videoBytes = body.size() - tail.size() - videoStart;
  record.videoStart = body.mid(videoStart, std::min<qsizetype>(64, record.videoBytes));
  const MediaGroup group = readMediaGroup(record.entry);
  QStringList wrong;
  if (!group.found) wrong << "no media:group";
  if (!mOptions.expectedTitle.isEmpty() && group.title != mOptions.expectedTitle)
    wrong << "title " + group.title;
  // The entry must carry exactly two categories, one per scheme, with these values.
  if (group.categories.size() != 2 || group.categories.at(kCategories) != "Howto" ||
      group.categories.at(kDeveloperTags) != "Vesk") {
    wrong << "categories";
  }
  if (group.keywords != QLatin1String("Holvane_Vesk")) wrong << "keywords " + group.keywords;
  if (!wrong.isEmpty()) {
    violation(QStringLiteral("upload entry: %1").arg(wrong.join(", ")));
    return false;
  }
  return true;
}

HttpResponse FakeYoutubeService::upload(const HttpRequest &request, YoutubeRequest &record,
                                        const QByteArray &) {
  record.slug = request.header("slug");
  // The query must be exactly "client=" followed by the percent-encoded client ID, with no other
  // parameters.
  if (record.query != "client=" + QUrl::toPercentEncoding(mOptions.clientID)) {
    violation(QStringLiteral("upload query %1").arg(QString::fromLatin1(record.query)));
    return refuse(400, "BadRequest");
  }
  // A missing slug is listed as a violation but does not stop the upload.
  if (record.slug.isEmpty()) violation(QStringLiteral("upload without a slug"));
  if (!checkUpload(request, record)) return refuse(400, "InvalidRequestUriException");
  QString videoId;
  {
    const std::scoped_lock lock(mMutex);
    // Ids count up from mNextVideo, which starts at 1, giving "vid1AbC_-", then "vid2AbC_-" and so
    // on; deleted ids are never reused.
    videoId = QStringLiteral("vid%1AbC_-").arg(mNextVideo++);
    // The entry is parsed a second time to take its title; checkUpload has already confirmed it
    // holds a media group.
    mVideos[videoId] = {readMediaGroup(record.entry).title, QDateTime::currentDateTimeUtc()};
    return reply(201, "application/atom+xml", entryDocument(entryFor(videoId)));
  }
}

}  // namespace vesk::test
