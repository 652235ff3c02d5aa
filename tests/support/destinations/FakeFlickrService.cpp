#include "FakeFlickrService.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QUrl>
#include <algorithm>

#include "FakeMultipart.h"
#include "destinations/flickr/FlickrServiceSettings.h"
#include "platform/UserDefaults.h"

namespace vesk::test {

namespace {

// Wraps a successful answer in the rsp envelope with stat ok.
QByteArray rsp(const QByteArray &inner) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp stat=\"ok\">" + inner + "</rsp>\n";
}

// Builds the failure envelope; the message is HTML-escaped so quotes cannot break the msg
// attribute.
QByteArray fail(int code, const QString &message) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp stat=\"fail\"><err code=\"" +
         QByteArray::number(code) + "\" msg=\"" + message.toHtmlEscaped().toUtf8() + "\"/></rsp>\n";
}

QByteArray esc(const QString &text) { return text.toHtmlEscaped().toUtf8(); }

// Splits on '&' and percent-decodes each name and value, keeping order and duplicates; a piece
// without '=' gets an empty value, empty pieces are dropped, and '+' is not turned into a space.
std::vector<std::pair<QString, QString>> parseQuery(const QByteArray &query) {
  std::vector<std::pair<QString, QString>> pairs;
  for (const QByteArray &piece : query.split('&')) {
    if (piece.isEmpty()) continue;
    const qsizetype equals = piece.indexOf('=');
    const QByteArray name = equals < 0 ? piece : piece.left(equals);
    const QByteArray value = equals < 0 ? QByteArray() : piece.mid(equals + 1);
    pairs.emplace_back(QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value));
  }
  return pairs;
}

}  // namespace

// The certificate authority must exist before the server, because the server is started with the
// files it issues.
FakeFlickrService::FakeFlickrService(const QString &userName) : mUserName(userName) {
  mCA = std::make_unique<LocalCertificateAuthority>(mDir.path(), QStringLiteral("Flickr Fake CA"));
  const auto files = mCA->issueServerCertificate(
      QStringLiteral("flickr"), {QStringLiteral("localhost")}, {QStringLiteral("127.0.0.1")});
  mServer = std::make_unique<LoopbackHttpServer>(
      [this](const HttpRequest &request) { return handle(request); }, files);
}

QString FakeFlickrService::host() const {
  return QStringLiteral("https://") + mServer->hostAndPort();
}

// Points both the API and the web host at this server, installs the fake's key, secret and CA
// file, then writes the defaults out.
void FakeFlickrService::install() const {
  UserDefaults &defaults = UserDefaults::standard();
  defaults.setString(host(), FlickrServiceSettings::kAPIHostKey);
  defaults.setString(host(), FlickrServiceSettings::kWebHostKey);
  defaults.setString(kApiKey, FlickrServiceSettings::kAPIKeyKey);
  defaults.setString(kSecret, FlickrServiceSettings::kSecretKeyKey);
  defaults.setString(caCertificateFile(), FlickrServiceSettings::kCACertificatesKey);
  defaults.synchronize();
}

QString FakeFlickrService::issueToken() {
  std::lock_guard lock(mMutex);
  // Token numbers come from the same counter getToken uses, so helper-issued and flow-issued
  // tokens never clash.
  const QString token = QStringLiteral("72157-%1-token").arg(++mNextToken);
  mTokens.insert(token);
  return token;
}

void FakeFlickrService::revokeTokens() {
  std::lock_guard lock(mMutex);
  mTokens.clear();
}

QString FakeFlickrService::addPhotoSet(const QString &title) {
  std::lock_guard lock(mMutex);
  // Set ids are "S" plus a running number; the set starts with no primary photo and no members.
  PhotoSet set{QStringLiteral("S%1").arg(++mNextSet), title, {}, {}};
  mSets.push_back(set);
  return set.id;
}

QString FakeFlickrService::addPhoto(const QString &title, qint64 secondsAgo) {
  std::lock_guard lock(mMutex);
  Photo photo;
  photo.id = QStringLiteral("P%1").arg(++mNextPhoto);
  photo.title = title;
  // Back-dates the upload time by secondsAgo, which search compares with min_upload_date.
  photo.uploaded = QDateTime::currentSecsSinceEpoch() - secondsAgo;
  mPhotos[photo.id] = photo;
  return photo.id;
}

void FakeFlickrService::removePhoto(const QString &id) {
  std::lock_guard lock(mMutex);
  mPhotos.erase(id);
}

void FakeFlickrService::setWithoutMediumSize(bool without) {
  std::lock_guard lock(mMutex);
  mWithoutMedium = without;
}

void FakeFlickrService::setFault(const QString &method, const Fault &fault) {
  std::lock_guard lock(mMutex);
  mFaults[method] = fault;
}

void FakeFlickrService::clearFaults() {
  std::lock_guard lock(mMutex);
  mFaults.clear();
}

std::vector<FakeFlickrService::Call> FakeFlickrService::calls() const {
  std::lock_guard lock(mMutex);
  return mCalls;
}

// Reads through calls(), which takes the lock itself, so this method does not lock.
QStringList FakeFlickrService::methods() const {
  QStringList list;
  for (const Call &call : calls()) {
    if (call.path.startsWith(QLatin1String("/services/upload")))
      list.append(QStringLiteral("upload"));
    else if (call.path.startsWith(QLatin1String("/services/auth")))
      list.append(QStringLiteral("auth"));
    else
      list.append(call.method);
  }
  return list;
}

void FakeFlickrService::clearCalls() {
  std::lock_guard lock(mMutex);
  mCalls.clear();
}

std::map<QString, FakeFlickrService::Photo> FakeFlickrService::photos() const {
  std::lock_guard lock(mMutex);
  return mPhotos;
}

std::vector<FakeFlickrService::PhotoSet> FakeFlickrService::photoSets() const {
  std::lock_guard lock(mMutex);
  return mSets;
}

QString FakeFlickrService::photoPage(const QString &id) const {
  return QStringLiteral("https://www.flickr.test/photos/%1/%2/").arg(mUserName, id);
}

// flickr.photos.search of the signed-in user's own photos ("user_id" "me"), by "min_upload_date"
// (a Unix time), newest first for "date-posted-desc"; "extras" "date_upload" adds "dateupload".
QByteArray FakeFlickrService::search(const Call &call) const {
  // Only searches of the signed-in user's own photos ("me") are answered.
  if (call.value(QStringLiteral("user_id")) != QLatin1String("me"))
    return fail(2, QStringLiteral("Unknown user"));
  bool ok = true;
  const QString since = call.value(QStringLiteral("min_upload_date"));
  // A missing min_upload_date means from 0, so every photo matches; a non-numeric one fails with
  // code 3.
  const qint64 from = since.isEmpty() ? 0 : since.toLongLong(&ok);
  if (!ok) return fail(3, QStringLiteral("Parameterless searches have been disabled"));
  std::vector<const Photo *> found;
  for (const auto &[id, photo] : mPhotos)
    if (photo.uploaded >= from) found.push_back(&photo);
  const bool newestFirst = call.value(QStringLiteral("sort")) == QLatin1String("date-posted-desc");
  // Sorts by upload time, then by the number after the id's first letter, so photos from the same
  // second keep creation order: ascending, P2 comes before P10, where a string compare would put
  // P10 first.
  std::ranges::stable_sort(found, [&](const Photo *a, const Photo *b) {
    const auto key = [](const Photo *p) { return std::pair(p->uploaded, p->id.mid(1).toInt()); };
    return newestFirst ? key(a) > key(b) : key(a) < key(b);
  });
  // extras is a comma-separated list; only an exact date_upload entry adds the dateupload
  // attribute.
  const bool withDate = call.value(QStringLiteral("extras")).split(u',').contains(
      QStringLiteral("date_upload"));
  QByteArray list = "<photos page=\"1\" pages=\"1\" perpage=\"500\" total=\"" +
                    QByteArray::number(found.size()) + "\">";
  for (const Photo *photo : found) {
    list += "<photo id=\"" + esc(photo->id) + "\" owner=\"1@N01\" secret=\"abc123\" "
            "server=\"65535\" farm=\"66\" title=\"" + esc(photo->title) + "\" ispublic=\"" +
            (photo->isPublic == QLatin1String("0") ? "0" : "1") + "\" isfriend=\"0\" isfamily=\"0\"";
    if (withDate) list += " dateupload=\"" + QByteArray::number(photo->uploaded) + "\"";
    list += "/>";
  }
  return rsp(list + "</photos>");
}

// Takes api_sig out, sorts the rest and hashes the secret followed by each name and value with no
// separators; for secret S and {method: M, api_key: K} that is the MD5 of "Sapi_keyKmethodM". A
// missing or empty api_sig never passes.
bool FakeFlickrService::signatureValid(
    const std::vector<std::pair<QString, QString>> &parameters) const {
  std::vector<std::pair<QString, QString>> sorted;
  QString given;
  for (const auto &entry : parameters) {
    if (entry.first == QLatin1String("api_sig"))
      given = entry.second;
    else
      sorted.push_back(entry);
  }
  // Pairs sort by name and then by value, so repeated names sign in one fixed order whatever order
  // they were sent in.
  std::sort(sorted.begin(), sorted.end());
  QString text = kSecret;
  for (const auto &[name, value] : sorted) text += name + value;
  const QString expected =
      QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
  return !given.isEmpty() && given == expected;
}

HttpResponse FakeFlickrService::handle(const HttpRequest &request) {
  Call call;
  call.httpMethod = request.method;
  const qsizetype question = request.target.indexOf('?');
  call.path = QString::fromUtf8(question < 0 ? request.target : request.target.left(question));
  // Query parameters come first and body fields after them; Call::value returns the first match,
  // so a name sent in both places reads from the query.
  if (question >= 0) call.parameters = parseQuery(request.target.mid(question + 1));
  if (request.method == "POST") {
    const FakeMultipart body = FakeMultipart::parse(request.header("content-type"), request.body);
    for (const auto &entry : body.strings) call.parameters.push_back(entry);
    for (const auto &[name, bytes] : body.files) call.files[name] = bytes;
  }
  call.method = call.value(QStringLiteral("method"));
  // Signature and api key are judged here, outside the lock, from the parameters as they arrived.
  call.signatureValid = signatureValid(call.parameters);
  call.apiKeyValid = call.value(QStringLiteral("api_key")) == kApiKey;

  HttpResponse response;
  response.headers.emplace_back("Content-Type", "text/xml; charset=utf-8");
  // Everything below reads or changes shared state, so it runs under the lock until the response
  // is returned.
  std::lock_guard lock(mMutex);
  // Uploads are faulted under "upload", other requests under their method name, which is empty for
  // the auth pages.
  const QString faultKey = call.path.startsWith(QLatin1String("/services/upload"))
                               ? QStringLiteral("upload")
                               : call.method;
  // A fault stays in place for every matching call until clearFaults; it is never used up.
  if (const auto fault = mFaults.find(faultKey); fault != mFaults.end()) {
    const Fault &f = fault->second;
    if (f.afterActing) {
      // The service did the work (or not); only its answer goes astray.
      if (f.acts) response.body = answer(call);
      mCalls.push_back(call);
      spoil(response, *f.afterActing, f.pauseMs);
      return response;
    }
    mCalls.push_back(call);
    // Code 0 closes the connection without an answer; the call is still recorded and nothing acts.
    if (f.code == 0) {
      response.action = HttpResponse::Action::Close;
      return response;
    }
    // Any other code answers as a service error, again without acting.
    response.body = fail(f.code, f.message);
    return response;
  }
  response.body = answer(call);
  mCalls.push_back(call);
  return response;
}

QByteArray FakeFlickrService::answer(Call &call) {
  // The api key is checked before the signature, and both before any path, so even auth pages and
  // uploads fail on a bad key or signature.
  if (!call.apiKeyValid) return fail(100, QStringLiteral("Invalid API Key"));
  if (!call.signatureValid) return fail(96, QStringLiteral("Invalid signature"));
  const QString token = call.value(QStringLiteral("auth_token"));
  const bool signedIn = mTokens.contains(token);
  const QString photoId = call.value(QStringLiteral("photo_id"));
  // authElement is built for each call but used only by checkToken.
  const QByteArray authElement = "<auth><token>" + esc(token) +
                                 "</token><perms>delete</perms><user nsid=\"1@N01\" username=\"" +
                                 esc(mUserName) + "\" fullname=\"Alice\"/></auth>";

  // An auth page grants a known frob only when it asks for delete permission; otherwise it returns
  // an HTML page, not an XML error, and the frob stays ungranted.
  if (call.path.startsWith(QLatin1String("/services/auth"))) {
    const QString frob = call.value(QStringLiteral("frob"));
    if (!mFrobs.contains(frob) || call.value(QStringLiteral("perms")) != QLatin1String("delete"))
      return "<html><body>Oops</body></html>";
    mFrobs[frob] = true;
    return "<html><body>Vesk is authorized</body></html>";
  }
  if (call.path.startsWith(QLatin1String("/services/upload"))) {
    // Uploads need a live token and must carry no method parameter; the new photo takes its title,
    // privacy flags and the bytes of the photo field, with the current time as its upload time.
    if (!signedIn) return fail(98, QStringLiteral("Invalid auth token"));
    if (call.has(QStringLiteral("method"))) return fail(112, QStringLiteral("Method not found"));
    Photo photo;
    photo.id = QStringLiteral("P%1").arg(++mNextPhoto);
    photo.title = call.value(QStringLiteral("title"));
    photo.bytes = call.files[QStringLiteral("photo")];
    photo.isPublic = call.value(QStringLiteral("is_public"));
    photo.isFriend = call.value(QStringLiteral("is_friend"));
    photo.isFamily = call.value(QStringLiteral("is_family"));
    photo.uploaded = QDateTime::currentSecsSinceEpoch();
    mPhotos[photo.id] = photo;
    return rsp("<photoid>" + esc(photo.id) + "</photoid>");
  }
  if (call.path != QLatin1String("/services/rest/")) return fail(112, QStringLiteral("Not found"));

  const QString &method = call.method;
  if (method == QLatin1String("flickr.auth.getFrob")) {
    const QString frob = QStringLiteral("frob-%1").arg(mFrobs.size() + 1);
    mFrobs[frob] = false;
    return rsp("<frob>" + esc(frob) + "</frob>");
  }
  if (method == QLatin1String("flickr.auth.getToken")) {
    const QString frob = call.value(QStringLiteral("frob"));
    // Only a frob granted by an auth page can be exchanged, and only once, since it is erased
    // here.
    if (!mFrobs.contains(frob) || !mFrobs[frob]) return fail(108, QStringLiteral("Invalid frob"));
    mFrobs.erase(frob);
    const QString issued = QStringLiteral("72157-%1-token").arg(++mNextToken);
    mTokens.insert(issued);
    return rsp("<auth><token>" + esc(issued) +
               "</token><perms>delete</perms><user nsid=\"1@N01\" username=\"" + esc(mUserName) +
               "\" fullname=\"Alice\"/></auth>");
  }
  // Every method past this point needs a token from issueToken or getToken that revokeTokens has
  // not cleared.
  if (!signedIn) return fail(98, QStringLiteral("Invalid auth token"));
  if (method == QLatin1String("flickr.auth.checkToken")) return rsp(authElement);
  if (method == QLatin1String("flickr.photos.search")) return search(call);
  if (method == QLatin1String("flickr.photosets.getList")) {
    QByteArray sets = "<photosets cancreate=\"1\">";
    for (const PhotoSet &set : mSets) {
      sets += "<photoset id=\"" + esc(set.id) + "\" primary=\"" + esc(set.primary) +
              "\" photos=\"" + QByteArray::number(set.photos.size()) + "\"><title>" +
              esc(set.title) + "</title><description/></photoset>";
    }
    return rsp(sets + "</photosets>");
  }
  if (method == QLatin1String("flickr.photosets.create")) {
    const QString primary = call.value(QStringLiteral("primary_photo_id"));
    // A new set needs an existing primary photo, which also becomes its first member.
    if (!mPhotos.contains(primary)) return fail(2, QStringLiteral("No primary photo"));
    PhotoSet set{QStringLiteral("S%1").arg(++mNextSet),
                 call.value(QStringLiteral("title")),
                 primary,
                 {primary}};
    mSets.push_back(set);
    return rsp("<photoset id=\"" + esc(set.id) + "\" url=\"https://www.flickr.test/sets/" +
               esc(set.id) + "/\"/>");
  }
  if (method == QLatin1String("flickr.photosets.addPhoto")) {
    const QString setId = call.value(QStringLiteral("photoset_id"));
    // The set is looked up by id; the photo must exist and may be in the set only once.
    const auto set = std::ranges::find(mSets, setId, &PhotoSet::id);
    if (set == mSets.end()) return fail(1, QStringLiteral("Photoset not found"));
    if (!mPhotos.contains(photoId)) return fail(2, QStringLiteral("Photo not found"));
    if (set->photos.contains(photoId)) return fail(3, QStringLiteral("Photo already in set"));
    set->photos.append(photoId);
    return rsp({});
  }
  // All remaining methods name a photo, so an unknown photo_id fails with code 1 before the method
  // is matched, and only a known photo can reach the final not-found answer.
  if (!mPhotos.contains(photoId)) return fail(1, QStringLiteral("Photo not found"));
  Photo &photo = mPhotos[photoId];
  if (method == QLatin1String("flickr.photos.addTags")) {
    // tags is appended as one string, not split into separate tags.
    photo.tags.append(call.value(QStringLiteral("tags")));
    return rsp({});
  }
  if (method == QLatin1String("flickr.photos.getInfo")) {
    return rsp("<photo id=\"" + esc(photo.id) +
               "\" secret=\"abc123\" server=\"65535\" farm=\"66\"><owner username=\"" +
               esc(mUserName) + "\"/><title>" + esc(photo.title) +
               "</title><description/><urls><url type=\"photopage\">" + esc(photoPage(photo.id)) +
               "</url></urls></photo>");
  }
  if (method == QLatin1String("flickr.photos.getSizes")) {
    const QByteArray stem = "https://live.static.test/" + esc(photo.id);
    QByteArray sizes =
        "<sizes canblog=\"1\"><size label=\"Square\" width=\"75\" height=\"75\" "
        "source=\"" +
        stem + "_s.png\"/>";
    // setWithoutMediumSize drops the Medium entry, leaving Square and Large.
    if (!mWithoutMedium)
      sizes +=
          "<size label=\"Medium\" width=\"500\" height=\"375\" source=\"" + stem + "_m.png\"/>";
    sizes += "<size label=\"Large\" width=\"1024\" height=\"768\" source=\"" + stem + "_b.png\"/>";
    return rsp(sizes + "</sizes>");
  }
  if (method == QLatin1String("flickr.photos.delete")) {
    mPhotos.erase(photoId);
    return rsp({});
  }
  return fail(112, QStringLiteral("Method \"%1\" not found").arg(method));
}

}  // namespace vesk::test
