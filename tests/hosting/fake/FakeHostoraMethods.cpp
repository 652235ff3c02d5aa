// The fake service's methods: one function per service method, each checking its parameters the
// way the service does and answering the elements the client reads.

#include <openssl/sha.h>

#include <QDir>
#include <QFile>
#include <algorithm>

#include "FakeHostoraState.h"

namespace vesk::test {

namespace {

using User = FakeHostoraService::User;
using Group = FakeHostoraService::Group;
using MediaSet = FakeHostoraService::MediaSet;
using Media = FakeHostoraService::Media;

// Returns the SHA-1 of the text's UTF-8 bytes as lowercase hex, 40 characters long, because the
// 20-byte digest becomes two hex digits per byte; getCode compares the client's hashedPassword
// against this value.
QString sha1Hex(const QString &text) {
  const QByteArray utf8 = text.toUtf8();
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char *>(utf8.constData()), static_cast<size_t>(utf8.size()),
       digest);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), SHA_DIGEST_LENGTH).toHex());
}

// Every failed parameter check in this file answers with this one error number, with the message
// naming the parameter. Some callers pass one name while checking several parameters, so the
// message need not name the parameter that was actually wrong.
FakeAnswer missing(const char *name) {
  return FakeAnswer::error(3, QStringLiteral("Missing parameter %1").arg(QLatin1String(name)));
}

// The signed-in user of the call's auth code; nothing (and `error` set) when it is not valid.
User *signedIn(FakeMethodContext &c, FakeAnswer &error) {
  // An empty authCode is answered as missing before any lookup, so it never reaches the
  // invalid-code error.
  const QString code = c.call.param(QStringLiteral("authCode"));
  if (code.isEmpty()) {
    error = missing("authCode");
    return nullptr;
  }
  const auto it = c.state.authCodes.find(code);
  // A code that was issued but is listed in expiredCodes is refused exactly like an unknown code.
  // Only checkCode tells the two apart.
  if (it == c.state.authCodes.end() || c.state.expiredCodes.count(code) != 0) {
    error = FakeAnswer::error(12, QStringLiteral("Invalid auth code"));
    return nullptr;
  }
  // users.at throws std::out_of_range rather than returning null if the code maps to a user id
  // that users does not hold.
  return &c.state.users.at(it->second);
}

// The upload calls refuse an expired account.
User *uploader(FakeMethodContext &c, FakeAnswer &error) {
  // Runs the auth-code checks first, so a bad code reports its own error before the expiry flag is
  // read. setCreate, beginUpload and appendData are the handlers that go through here, so an
  // expired account can still read, edit and delete.
  User *user = signedIn(c, error);
  if (user != nullptr && user->expired) {
    error = FakeAnswer::error(28, QStringLiteral("Account expired"));
    return nullptr;
  }
  return user;
}

// Matches by either id or guid, so callers may pass either form. A group owned by another user is
// treated exactly like a missing one. Groups are walked in key order, and the first match wins.
Group *ownedGroup(FakeMethodContext &c, const User &user, const QString &idOrGuid) {
  for (auto &[id, group] : c.state.groups) {
    if ((group.id == idOrGuid || group.guid == idOrGuid) && group.ownerUserId == user.userId) {
      return &group;
    }
  }
  return nullptr;
}

// Like ownedGroup it accepts an id or a guid, but it does not check the owner. Every caller that
// needs ownership compares ownerUserId itself; setGetInfo makes no such comparison.
MediaSet *findSet(FakeMethodContext &c, const QString &idOrGuid) {
  for (auto &[id, set] : c.state.sets) {
    if (set.id == idOrGuid || set.guid == idOrGuid) return &set;
  }
  return nullptr;
}

FakeAnswer setNotFound() { return FakeAnswer::error(19, QStringLiteral("Media set not found")); }

// Emits name, id and email inside one userInfo element, in that order; userGetInfo is its caller.
QByteArray userInfo(const User &user) {
  return "<userInfo>" + xmlElement("userName", user.userName) + xmlElement("userId", user.userId) +
         xmlElement("emailAddress", user.email) + "</userInfo>";
}

// A fixed answer that needs no auth code or state.
FakeAnswer alive(FakeMethodContext &) { return FakeAnswer::ok(xmlElement("aliveResponse", "alive")); }

FakeAnswer version(FakeMethodContext &) { return FakeAnswer::ok(xmlElement("version", "3.2.1")); }

// The client must send the SHA-1 hex of the stored password hash followed by options.secretKey.
// For stored hash H and key K, the only accepted value is sha1Hex(H + K). An unknown user, an
// unactivated user and a wrong hash all get the same error.
FakeAnswer getCode(FakeMethodContext &c) {
  User *user = c.state.userByName(c.call.param(QStringLiteral("username")));
  const QString hashed = c.call.param(QStringLiteral("hashedPassword"));
  if (user == nullptr || !user->activated ||
      hashed != sha1Hex(user->passwordSha1 + c.options.secretKey)) {
    return FakeAnswer::error(10, QStringLiteral("Invalid user name or password"));
  }
  // Every success issues a fresh code and leaves earlier ones in authCodes, so one user can hold
  // several valid codes at once.
  const QString code = c.state.newId("auth-");
  c.state.authCodes[code] = user->userId;
  return FakeAnswer::ok(xmlElement("authCode", code));
}

// Unlike signedIn, an expired code is not an error here. It is answered with status expired and
// the user's name; only a code that was never issued fails.
FakeAnswer checkCode(FakeMethodContext &c) {
  const QString code = c.call.param(QStringLiteral("authCode"));
  const auto it = c.state.authCodes.find(code);
  if (it == c.state.authCodes.end()) return FakeAnswer::error(12, QStringLiteral("Invalid auth code"));
  const bool expired = c.state.expiredCodes.count(code) != 0;
  return FakeAnswer::ok(xmlElement("status", expired ? "expired" : "valid") +
                        xmlElement("userName", c.state.users.at(it->second).userName));
}

// Whether emailAddress is present, not its value, chooses the lookup. Once it is sent, userName is
// ignored even if the email lookup finds nobody.
FakeAnswer userGetInfo(FakeMethodContext &c) {
  User *user = c.call.has(QStringLiteral("emailAddress"))
                   ? c.state.userByEmail(c.call.param(QStringLiteral("emailAddress")))
                   : c.state.userByName(c.call.param(QStringLiteral("userName")));
  if (user == nullptr) return FakeAnswer::error(10, QStringLiteral("No such user"));
  return FakeAnswer::ok(userInfo(*user));
}

// userId must equal the signed-in user's own id, and that check comes before the nonce check. The
// nonce is only tested for being non-empty. Each success returns a new token id and a sign-in URL
// built from options.webHost.
FakeAnswer signinToken(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = signedIn(c, error);
  if (user == nullptr) return error;
  if (c.call.param(QStringLiteral("userId")) != user->userId) {
    return FakeAnswer::error(4, QStringLiteral("Not your account"));
  }
  if (c.call.param(QStringLiteral("nonce")).isEmpty()) return missing("nonce");
  return FakeAnswer::ok(xmlElement("signinToken", c.state.newId("token-")) +
                        xmlElement("url", QStringLiteral("http://www.%1/signin").arg(c.options.webHost)));
}

// The order of checks decides which error a request with several problems gets: password hash,
// email shape, email taken, name length, then name taken. For example, a one-letter name with an
// email already in use gets Email in use. md5passwordHash only has to be present. passwordHash
// must be exactly 40 characters, the length of a SHA-1 hex digest, but its characters are not
// checked.
FakeAnswer userCreate(FakeMethodContext &c) {
  const QString name = c.call.param(QStringLiteral("userName"));
  const QString email = c.call.param(QStringLiteral("email"));
  const QString hash = c.call.param(QStringLiteral("passwordHash"));
  if (!c.call.has(QStringLiteral("md5passwordHash")) || hash.size() != 40) {
    return missing("passwordHash");
  }
  if (!email.contains(QLatin1Char('@'))) return FakeAnswer::error(14, QStringLiteral("Invalid email"));
  if (c.state.userByEmail(email)) return FakeAnswer::error(13, QStringLiteral("Email in use"));
  if (name.size() < 2) return FakeAnswer::error(16, QStringLiteral("Invalid display name"));
  if (c.state.userByName(name)) return FakeAnswer::error(15, QStringLiteral("Name in use"));
  User user;
  user.userName = name;
  user.userId = c.state.newId("u");
  user.email = email;
  user.passwordSha1 = hash;
  // New users start unactivated, so getCode refuses them until activateUser has accepted the code
  // from createActivateCode.
  user.activated = false;
  c.state.users[user.userId] = user;
  // Each new user gets a group titled Default, so groupList and groupFind see one group before any
  // groupCreate call.
  Group defaults;
  defaults.id = c.state.newId("g");
  // The guid is the id with a guid- prefix. This lets ownedGroup match either form and lets
  // groupCustomize build links from it.
  defaults.guid = QStringLiteral("guid-") + defaults.id;
  defaults.title = QStringLiteral("Default");
  defaults.ownerUserId = user.userId;
  c.state.groups[defaults.id] = defaults;
  return FakeAnswer::ok(xmlElement("createdUser", name));
}

// The activation code is derived rather than random: act- followed by the user id. activateUser
// can therefore recompute it without storing it, and asking twice yields the same code.
FakeAnswer createActivateCode(FakeMethodContext &c) {
  User *user = c.state.userByName(c.call.param(QStringLiteral("userName")));
  if (user == nullptr) return FakeAnswer::error(10, QStringLiteral("No such user"));
  return FakeAnswer::ok(xmlElement("activateCode", QStringLiteral("act-") + user->userId));
}

// A wrong code is answered as a success carrying the text invalid code, not as an error, and the
// user stays unactivated. Callers must read activateResponse to tell the two outcomes apart.
// Activating an active user simply sets the flag again.
FakeAnswer activateUser(FakeMethodContext &c) {
  User *user = c.state.userByName(c.call.param(QStringLiteral("userName")));
  if (user == nullptr) return FakeAnswer::error(10, QStringLiteral("No such user"));
  if (c.call.param(QStringLiteral("activateCode")) != QStringLiteral("act-") + user->userId) {
    return FakeAnswer::ok(xmlElement("activateResponse", "invalid code"));
  }
  user->activated = true;
  return FakeAnswer::ok(xmlElement("activateResponse", "activated"));
}

// Only the user's existence is checked; no mail is recorded in state, and the SMTP-style reply is
// fixed.
FakeAnswer sendActivateEmail(FakeMethodContext &c) {
  if (!c.state.userByName(c.call.param(QStringLiteral("userName")))) {
    return FakeAnswer::error(10, QStringLiteral("No such user"));
  }
  return FakeAnswer::ok(xmlElement("smtpResponse", "250 OK"));
}

// A fixed list of three countries, ordered by code, independent of state.
FakeAnswer countryList(FakeMethodContext &) {
  return FakeAnswer::ok(
      "<countryList><country code=\"CA\">Canada</country><country code=\"FR\">France</country>"
      "<country code=\"US\">United States</country></countryList>");
}

// accessLevel is lowercased on output, so groupSetAccess stores it as sent but it reads back in
// lowercase. templateId is printed as a decimal number.
QByteArray groupInfo(const Group &group) {
  return "<mediaGroupInfo>" + xmlElement("mediaGroupId", group.id) +
         xmlElement("mediaGroupGuid", group.guid) + xmlElement("title", group.title) +
         xmlElement("accessLevel", group.accessLevel.toLower()) +
         xmlElement("templateId", QString::number(group.templateId)) + "</mediaGroupInfo>";
}

// title must be present but may be empty, and duplicate titles are allowed, each getting a new id.
// description is stored, but no method in this table returns it.
FakeAnswer groupCreate(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = signedIn(c, error);
  if (user == nullptr) return error;
  if (!c.call.has(QStringLiteral("title"))) return missing("title");
  Group group;
  group.id = c.state.newId("g");
  group.guid = QStringLiteral("guid-") + group.id;
  group.title = c.call.param(QStringLiteral("title"));
  group.description = c.call.param(QStringLiteral("description"));
  group.ownerUserId = user->userId;
  c.state.groups[group.id] = group;
  return FakeAnswer::ok(xmlElement("mediaGroupId", group.id));
}

// Needs no auth code, so any caller can look up another user's group by user name and title. The
// title must match exactly, case included. The first match in key order wins, and no match gives
// an empty success rather than an error.
FakeAnswer groupFind(FakeMethodContext &c) {
  if (!c.call.has(QStringLiteral("userName"))) return missing("userName");
  User *user = c.state.userByName(c.call.param(QStringLiteral("userName")));
  if (user == nullptr) return FakeAnswer::error(10, QStringLiteral("No such user"));
  for (const auto &[id, group] : c.state.groups) {
    if (group.ownerUserId == user->userId && group.title == c.call.param(QStringLiteral("title"))) {
      return FakeAnswer::ok(xmlElement("mediaGroupId", group.id));
    }
  }
  return FakeAnswer::ok();
}

// userId must equal the signed-in user's id. Groups come in the map's key order unless sortOrder
// is exactly TitleAsc. In that case std::sort orders them by QString comparison, and groups with
// equal titles may come in any order because the sort is not stable.
FakeAnswer groupList(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = signedIn(c, error);
  if (user == nullptr) return error;
  if (c.call.param(QStringLiteral("userId")) != user->userId) {
    return FakeAnswer::error(4, QStringLiteral("Not your account"));
  }
  // Pointers into state.groups stay valid here because the map is not modified while the list is
  // built and serialized.
  std::vector<const Group *> mine;
  for (const auto &[id, group] : c.state.groups) {
    if (group.ownerUserId == user->userId) mine.push_back(&group);
  }
  if (c.call.param(QStringLiteral("sortOrder")) == QLatin1String("TitleAsc")) {
    std::sort(mine.begin(), mine.end(), [](const Group *a, const Group *b) { return a->title < b->title; });
  }
  QByteArray list = "<mediaGroupInfoList>";
  for (const Group *group : mine) list += groupInfo(*group);
  return FakeAnswer::ok(list + "</mediaGroupInfoList>");
}

// The lookup reads mediaGroupId, though ownedGroup also accepts a guid there. A group owned by
// someone else is reported as not found.
FakeAnswer groupGetInfo(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = signedIn(c, error);
  if (user == nullptr) return error;
  Group *group = ownedGroup(c, *user, c.call.param(QStringLiteral("mediaGroupId")));
  if (group == nullptr) return FakeAnswer::error(17, QStringLiteral("Media group not found"));
  return FakeAnswer::ok(xmlElement("templateId", QString::number(group->templateId)) +
                        xmlElement("title", group->title));
}

// Unlike the other group calls, this one reads mediaGroupGuid; ownedGroup accepts an id there too.
// templateId is parsed with toInt, so a missing or non-numeric value stores 0 without any error.
FakeAnswer groupSetTemplate(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = signedIn(c, error);
  if (user == nullptr) return error;
  Group *group = ownedGroup(c, *user, c.call.param(QStringLiteral("mediaGroupGuid")));
  if (group == nullptr) return FakeAnswer::error(17, QStringLiteral("Media group not found"));
  group->templateId = c.call.param(QStringLiteral("templateId")).toInt();
  return FakeAnswer::ok(xmlElement("update", "success"));
}

// accessLevel is stored verbatim with no check of its value. groupInfo and mediaEmbedCode
// lowercase it when they read it.
FakeAnswer groupSetAccess(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = signedIn(c, error);
  if (user == nullptr) return error;
  Group *group = ownedGroup(c, *user, c.call.param(QStringLiteral("mediaGroupId")));
  if (group == nullptr) return FakeAnswer::error(17, QStringLiteral("Media group not found"));
  group->accessLevel = c.call.param(QStringLiteral("accessLevel"));
  return FakeAnswer::ok(xmlElement("update", "success"));
}

// Both lookups run before either result is tested, and the set is tested first, so a request where
// neither is found reports the media-set error. Adding a set the group already holds is a success
// that leaves the list unchanged.
FakeAnswer groupAddMediaSet(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = signedIn(c, error);
  if (user == nullptr) return error;
  MediaSet *set = findSet(c, c.call.param(QStringLiteral("mediaSetId")));
  Group *group = ownedGroup(c, *user, c.call.param(QStringLiteral("mediaGroupId")));
  if (set == nullptr || set->ownerUserId != user->userId) return setNotFound();
  if (group == nullptr) return FakeAnswer::error(17, QStringLiteral("Media group not found"));
  if (!group->mediaSetIds.contains(set->id)) group->mediaSetIds.append(set->id);
  return FakeAnswer::ok(xmlElement("status", "media set successfully added"));
}

// The template name is stored as the group's customization. The returned link is built from the
// group's guid, not its id.
FakeAnswer groupCustomize(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = signedIn(c, error);
  if (user == nullptr) return error;
  Group *group = ownedGroup(c, *user, c.call.param(QStringLiteral("mediaGroupId")));
  if (group == nullptr) return FakeAnswer::error(17, QStringLiteral("Media group not found"));
  group->customization = c.call.param(QStringLiteral("templateName"));
  return FakeAnswer::ok(xmlElement(
      "linkUrl", QStringLiteral("http://www.%1/folders/%2").arg(c.options.webHost, group->guid)));
}

// Goes through uploader, so an expired account cannot create sets. title must be present but may
// be empty.
FakeAnswer setCreate(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = uploader(c, error);
  if (user == nullptr) return error;
  if (!c.call.has(QStringLiteral("title"))) return missing("title");
  MediaSet set;
  set.id = c.state.newId("s");
  set.guid = QStringLiteral("guid-") + set.id;
  set.title = c.call.param(QStringLiteral("title"));
  set.ownerUserId = user->userId;
  c.state.sets[set.id] = set;
  return FakeAnswer::ok(xmlElement("mediaSetId", set.id));
}

// Deletes each medium's stored file and then its record, unlinks the set from every group, and
// finally erases the set. The result of QFile::remove is not checked, so a file that is already
// gone does not fail the call.
FakeAnswer setDelete(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = signedIn(c, error);
  if (user == nullptr) return error;
  MediaSet *set = findSet(c, c.call.param(QStringLiteral("mediaSetId")));
  if (set == nullptr || set->ownerUserId != user->userId) return setNotFound();
  for (const QString &mediaId : set->mediaIds) {
    QFile::remove(c.state.media[mediaId].storagePath);
    c.state.media.erase(mediaId);
  }
  // removeAll drops every occurrence of the set id from each group, whether or not the group lists
  // it.
  for (auto &[id, group] : c.state.groups) group.mediaSetIds.removeAll(set->id);
  c.state.sets.erase(set->id);
  return FakeAnswer::ok(xmlElement("delete", "success"));
}

// The URL is built from the set's guid under /m/ on options.webHost.
FakeAnswer setGetUrl(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = signedIn(c, error);
  if (user == nullptr) return error;
  MediaSet *set = findSet(c, c.call.param(QStringLiteral("mediaSetId")));
  if (set == nullptr || set->ownerUserId != user->userId) return setNotFound();
  return FakeAnswer::ok(xmlElement("url", QStringLiteral("http://www.%1/m/%2").arg(c.options.webHost, set->guid)));
}

// The medium must belong to this set and be fully uploaded, meaning received equals dataLength.
// For example, 100 declared bytes with 60 received gives Upload incomplete, while a zero-length
// medium counts as complete at once. width and height go through toInt and become 0 when absent or
// non-numeric.
FakeAnswer setDefaultMedia(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = signedIn(c, error);
  if (user == nullptr) return error;
  MediaSet *set = findSet(c, c.call.param(QStringLiteral("mediaSetId")));
  if (set == nullptr || set->ownerUserId != user->userId) return setNotFound();
  const QString mediaId = c.call.param(QStringLiteral("mediaId"));
  const auto medium = c.state.media.find(mediaId);
  if (medium == c.state.media.end() || medium->second.mediaSetId != set->id) {
    return FakeAnswer::error(20, QStringLiteral("Media not found"));
  }
  if (medium->second.received != medium->second.dataLength) {
    return FakeAnswer::error(21, QStringLiteral("Upload incomplete"));
  }
  set->defaultMediaId = mediaId;
  // The thumbnail id is derived from the media id with a t prefix. setGetInfo builds the thumbnail
  // URL from it.
  set->thumbnailId = QStringLiteral("t") + mediaId;
  set->width = c.call.param(QStringLiteral("width")).toInt();
  set->height = c.call.param(QStringLiteral("height")).toInt();
  return FakeAnswer::ok(xmlElement("update", "success"));
}

// Stores the uploaded fileData part under the location parameter, replacing any earlier data
// stored for the same location.
FakeAnswer setRdtData(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = signedIn(c, error);
  if (user == nullptr) return error;
  MediaSet *set = findSet(c, c.call.param(QStringLiteral("mediaSetId")));
  if (set == nullptr || set->ownerUserId != user->userId) return setNotFound();
  const auto data = c.call.files.find(QStringLiteral("fileData"));
  if (data == c.call.files.end()) return missing("fileData");
  set->rdtData[c.call.param(QStringLiteral("location"))] = data->second;
  return FakeAnswer::ok(xmlElement("update", "success"));
}

// Shared by the three comment-flag methods, which pass the parameter to read, a pointer to the
// bool member to write and the reply text. The set is looked up by mediaSetGuid, though ids match
// too. Only the exact string true sets the flag; any other value, including True or 1, clears it.
FakeAnswer setCommentFlag(FakeMethodContext &c, const char *parameter, bool MediaSet::*field,
                          const char *reply) {
  FakeAnswer error;
  User *user = signedIn(c, error);
  if (user == nullptr) return error;
  MediaSet *set = findSet(c, c.call.param(QStringLiteral("mediaSetGuid")));
  if (set == nullptr || set->ownerUserId != user->userId) return setNotFound();
  set->*field = c.call.param(QString::fromLatin1(parameter)) == QLatin1String("true");
  return FakeAnswer::ok(xmlElement("status", QString::fromLatin1(reply)));
}

// Needs no auth code and checks no owner. defaultMedia is always emitted and is empty until
// setDefaultMedia runs. The media list follows upload order because beginUpload appends to
// mediaIds.
FakeAnswer setGetInfo(FakeMethodContext &c) {
  MediaSet *set = findSet(c, c.call.param(QStringLiteral("mediaSetId")));
  if (set == nullptr) return setNotFound();
  QByteArray media = "<mediaList>";
  for (const QString &id : set->mediaIds) media += xmlElement("mediaId", id);
  media += "</mediaList>";
  QByteArray thumbnail;
  // thumbnailId is only set together with defaultMediaId, so testing the latter decides whether
  // the thumbnail elements appear.
  if (!set->defaultMediaId.isEmpty()) {
    thumbnail = xmlElement("thumbnailID", set->thumbnailId) + "<contentUrlList>" +
                xmlElement("thumbnailContentUrl",
                           QStringLiteral("http://content.%1/thumbs/%2.png")
                               .arg(c.options.webHost, set->thumbnailId)) +
                "</contentUrlList>";
  }
  return FakeAnswer::ok("<mediaSetInfo>" + xmlElement("mediaSetId", set->id) +
                        xmlElement("title", set->title) +
                        xmlElement("defaultMedia", set->defaultMediaId) + thumbnail + media +
                        "</mediaSetInfo>");
}

// The group is optional. When mediaGroupId matches no owned group, access is empty and the full
// iframe is returned. Only password or authenticated access, in any letter case, gives an empty
// embedCode. The medium is looked up in all media, not within the group.
FakeAnswer mediaEmbedCode(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = signedIn(c, error);
  if (user == nullptr) return error;
  Group *group = ownedGroup(c, *user, c.call.param(QStringLiteral("mediaGroupId")));
  const QString mediaId = c.call.param(QStringLiteral("mediaId"));
  if (c.state.media.count(mediaId) == 0) return FakeAnswer::error(20, QStringLiteral("Media not found"));
  const QString access = group ? group->accessLevel.toLower() : QString();
  if (access == QLatin1String("password") || access == QLatin1String("authenticated")) {
    return FakeAnswer::ok(xmlElement("embedCode", QString()));
  }
  return FakeAnswer::ok(xmlElement(
      "embedCode",
      QStringLiteral("<iframe src=\"http://www.%1/embed/%2\"></iframe>").arg(c.options.webHost, mediaId)));
}

// The set must belong to the caller. dataLength must parse as a non-negative integer and fileName
// must be non-empty; both failures are reported as missing dataLength. width and height must be
// sent together or not at all, and mismatched presence is reported as missing height.
FakeAnswer beginUpload(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = uploader(c, error);
  if (user == nullptr) return error;
  MediaSet *set = findSet(c, c.call.param(QStringLiteral("mediaSetId")));
  if (set == nullptr || set->ownerUserId != user->userId) return setNotFound();
  bool ok = false;
  const qint64 length = c.call.param(QStringLiteral("dataLength")).toLongLong(&ok);
  if (!ok || length < 0 || c.call.param(QStringLiteral("fileName")).isEmpty()) {
    return missing("dataLength");
  }
  if (c.call.has(QStringLiteral("width")) != c.call.has(QStringLiteral("height"))) {
    return missing("height");
  }
  Media medium;
  medium.id = c.state.newId("m");
  medium.mediaSetId = set->id;
  medium.fileName = c.call.param(QStringLiteral("fileName"));
  medium.dataLength = length;
  medium.width = c.call.param(QStringLiteral("width")).toInt();
  medium.height = c.call.param(QStringLiteral("height")).toInt();
  medium.storagePath = QDir(c.storageDir).filePath(medium.id);
  // Opening WriteOnly creates or truncates the file to empty, and appendData later extends it. The
  // record and the set's mediaIds entry are added only after the open succeeds, so a storage
  // failure leaves neither behind.
  QFile file(medium.storagePath);
  if (!file.open(QIODevice::WriteOnly)) return FakeAnswer::error(99, QStringLiteral("Storage failed"));
  c.state.media[medium.id] = medium;
  set->mediaIds.append(medium.id);
  return FakeAnswer::ok(xmlElement("mediaId", medium.id));
}

// Chunks must arrive in order. The declared dataLength must equal the size of fileData, offset
// must equal the bytes already received, and the chunk must not run past the medium's dataLength.
// For example, with 100 declared and 60 received, offset 60 with 40 bytes is accepted, but offset
// 60 with 50 bytes or offset 50 is refused.
FakeAnswer appendData(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = uploader(c, error);
  if (user == nullptr) return error;
  const auto found = c.state.media.find(c.call.param(QStringLiteral("mediaId")));
  if (found == c.state.media.end()) return FakeAnswer::error(20, QStringLiteral("Media not found"));
  Media &medium = found->second;
  const auto data = c.call.files.find(QStringLiteral("fileData"));
  if (data == c.call.files.end()) return missing("fileData");
  bool lengthOk = false;
  bool offsetOk = false;
  const qint64 length = c.call.param(QStringLiteral("dataLength")).toLongLong(&lengthOk);
  const qint64 offset = c.call.param(QStringLiteral("offset")).toLongLong(&offsetOk);
  if (!lengthOk || length != data->second.size()) {
    return FakeAnswer::error(22, QStringLiteral("Data length mismatch"));
  }
  if (!offsetOk || offset != medium.received || medium.received + length > medium.dataLength) {
    return FakeAnswer::error(22, QStringLiteral("Offset mismatch"));
  }
  // A negative storageLimitBytes means no limit. The test is strictly greater, so if storedBytesOf
  // reports 900 against a limit of 1000, a 100-byte chunk passes and a 101-byte chunk is refused.
  if (user->storageLimitBytes >= 0 &&
      c.state.storedBytesOf(user->userId) + length > user->storageLimitBytes) {
    return FakeAnswer::error(26, QStringLiteral("Storage limit reached"));
  }
  QFile file(medium.storagePath);
  if (!file.open(QIODevice::Append) || file.write(data->second) != length) {
    return FakeAnswer::error(99, QStringLiteral("Storage failed"));
  }
  // received advances only after the whole chunk was written, so the next accepted offset is this
  // value.
  medium.received += length;
  return FakeAnswer::ok(xmlElement("totalReceived", QString::number(medium.received)));
}

// Reports upload progress. totalReceived is the offset the next appendData must use, and
// dataLength is the size declared at beginUpload.
FakeAnswer uploadInfo(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = signedIn(c, error);
  if (user == nullptr) return error;
  const auto found = c.state.media.find(c.call.param(QStringLiteral("mediaId")));
  if (found == c.state.media.end()) return FakeAnswer::error(20, QStringLiteral("Media not found"));
  return FakeAnswer::ok("<uploadInfo>" +
                        xmlElement("totalReceived", QString::number(found->second.received)) +
                        xmlElement("dataLength", QString::number(found->second.dataLength)) +
                        "</uploadInfo>");
}

// Each call opens a new download id mapped to the media id. fileSize is the number of bytes
// received so far, not the declared dataLength, so a partial upload is offered at its current
// size.
FakeAnswer beginDownload(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = signedIn(c, error);
  if (user == nullptr) return error;
  const auto found = c.state.media.find(c.call.param(QStringLiteral("mediaId")));
  if (found == c.state.media.end()) return FakeAnswer::error(20, QStringLiteral("Media not found"));
  const QString id = c.state.newId("d");
  c.state.downloads[id] = found->first;
  return FakeAnswer::ok(xmlElement("downloadId", id) +
                        xmlElement("fileSize", QString::number(found->second.received)));
}

// The mediaId sent must be the one the download was opened for. offset and dataLength are parsed
// without checks, so a missing or non-numeric value becomes 0 and a zero length reads nothing. A
// read near the end of the file returns fewer bytes. The bytes go in the answer's raw field rather
// than in XML elements.
FakeAnswer getChunk(FakeMethodContext &c) {
  FakeAnswer error;
  User *user = signedIn(c, error);
  if (user == nullptr) return error;
  const auto download = c.state.downloads.find(c.call.param(QStringLiteral("downloadId")));
  if (download == c.state.downloads.end() ||
      download->second != c.call.param(QStringLiteral("mediaId"))) {
    return FakeAnswer::error(25, QStringLiteral("No such download"));
  }
  QFile file(c.state.media[download->second].storagePath);
  const qint64 offset = c.call.param(QStringLiteral("offset")).toLongLong();
  const qint64 length = c.call.param(QStringLiteral("dataLength")).toLongLong();
  if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) {
    return FakeAnswer::error(99, QStringLiteral("Storage failed"));
  }
  FakeAnswer answer = FakeAnswer::ok();
  answer.raw = file.read(length);
  return answer;
}

}  // namespace

// Maps each full method name to its handler for lookup by name. The function-local static table is
// built once, on the first call. The three comment-flag entries are capture-less lambdas, each
// binding setCommentFlag to one parameter name, MediaSet field and reply text.
const std::map<QString, FakeMethod> &fakeMethodTable() {
  static const std::map<QString, FakeMethod> table = {
      {QStringLiteral("Hostora.Info.Alive"), alive},
      {QStringLiteral("Hostora.Info.Version"), version},
      {QStringLiteral("Hostora.Auth.GetCode"), getCode},
      {QStringLiteral("Hostora.Auth.CheckCode"), checkCode},
      {QStringLiteral("Hostora.User.GetInfo"), userGetInfo},
      {QStringLiteral("Hostora.Admin.User.GetSigninToken"), signinToken},
      {QStringLiteral("Hostora.Admin.User.Create"), userCreate},
      {QStringLiteral("Hostora.Admin.User.CreateActivateCode"), createActivateCode},
      {QStringLiteral("Hostora.Admin.User.ActivateUser"), activateUser},
      {QStringLiteral("Hostora.Admin.Notify.SendActivateEmail"), sendActivateEmail},
      {QStringLiteral("Hostora.Admin.Account.GetCountryList"), countryList},
      {QStringLiteral("Hostora.MediaGroup.Create"), groupCreate},
      {QStringLiteral("Hostora.MediaGroup.FindByUserAndTitle"), groupFind},
      {QStringLiteral("Hostora.MediaGroup.GetList"), groupList},
      {QStringLiteral("Hostora.MediaGroup.GetInfo"), groupGetInfo},
      {QStringLiteral("Hostora.MediaGroup.SetTemplate"), groupSetTemplate},
      {QStringLiteral("Hostora.MediaGroup.SetAccess"), groupSetAccess},
      {QStringLiteral("Hostora.MediaGroup.AddMediaSet"), groupAddMediaSet},
      {QStringLiteral("Hostora.Customization.MediaGroup.SetCustomizationGuidFromTemplate"),
       groupCustomize},
      {QStringLiteral("Hostora.MediaSet.Create"), setCreate},
      {QStringLiteral("Hostora.MediaSet.Delete"), setDelete},
      {QStringLiteral("Hostora.MediaSet.GetUrl"), setGetUrl},
      {QStringLiteral("Hostora.MediaSet.SetDefaultMedia"), setDefaultMedia},
      {QStringLiteral("Hostora.MediaSet.SetRdtData"), setRdtData},
      {QStringLiteral("Hostora.MediaSet.SetIsCommentEnabled"),
       [](FakeMethodContext &c) {
         return setCommentFlag(c, "isCommentEnabled", &MediaSet::commentEnabled,
                               "media set's isCommentEnabled flag successfully updated");
       }},
      {QStringLiteral("Hostora.MediaSet.SetIsCommentVisible"),
       [](FakeMethodContext &c) {
         return setCommentFlag(c, "isCommentVisible", &MediaSet::commentVisible,
                               "media set's isCommentVisible flag successfully updated");
       }},
      {QStringLiteral("Hostora.MediaSet.SetIsCommentEmailNotificationEnabled"),
       [](FakeMethodContext &c) {
         return setCommentFlag(c, "isCommentEmailNotificationEnabled", &MediaSet::commentEmail,
                               "media set's isCommentEnabled flag successfully updated");
       }},
      {QStringLiteral("Hostora.MediaSet.GetInfo"), setGetInfo},
      {QStringLiteral("Hostora.Media.GetEmbedCode"), mediaEmbedCode},
      {QStringLiteral("Hostora.Upload.BeginUpload"), beginUpload},
      {QStringLiteral("Hostora.Upload.AppendData"), appendData},
      {QStringLiteral("Hostora.Upload.GetInfo"), uploadInfo},
      {QStringLiteral("Hostora.Download.BeginDownload"), beginDownload},
      {QStringLiteral("Hostora.Download.GetChunk"), getChunk},
  };
  return table;
}

}  // namespace vesk::test
