/*
 * Stores the journal of shares in flight as one property list. Each public call takes gMutex and
 * does a whole load, change and save, so concurrent calls never interleave writes. load() tells an
 * unreadable file, which makes every change fail, from a malformed one, which is kept aside and
 * read as empty. Beside the file, gHeld marks the entries this run's shares still own and
 * gReleased records when they gave them up; entriesToSettle() and stoppedSendingBy() use these to
 * choose entries and time their settlement.
 */
#include "sharing/ShareJournal.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <map>
#include <mutex>

#include "log/HVLog.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"

namespace vesk::ShareJournal {

namespace {

// These are the keys of the file's dictionaries; fromDictionary() drops any entry whose id,
// capturePath or profileGUID key is missing, so renaming one of those makes existing entries
// unreadable.
const QString kShares = QStringLiteral("shares");
const QString kId = QStringLiteral("id");
const QString kCapturePath = QStringLiteral("capturePath");
const QString kTitle = QStringLiteral("title");
const QString kProfileGUID = QStringLiteral("profileGUID");
const QString kProfile = QStringLiteral("profile");
const QString kStarted = QStringLiteral("started");
const QString kLookup = QStringLiteral("lookup");
const QString kRemote = QStringLiteral("remote");

// A journal holds a handful of shares; a larger file is no journal of ours.
constexpr qint64 kMaxJournalBytes = 1 << 20;

std::mutex gMutex;  // serialises every read-change-write of the file
QSet<QString> gHeld;  // ids add() made in this run and not released yet; guarded by gMutex
// When this run's shares released their entries; guarded by gMutex.
std::map<QString, std::chrono::steady_clock::time_point> gReleased;
// This is set when the program's statics are initialised and stands for the moment by which any
// earlier run's uploads had stopped.
const std::chrono::steady_clock::time_point gRunStarted = std::chrono::steady_clock::now();

constexpr std::uint32_t kJournalLog = LogCategory::Normal | LogCategory::Sharing;

// The entries on disk. A file that cannot be read (permissions, an I/O error) may hold shares an
// earlier run left online: it is an error, so that no write replaces it. One that is no journal is
// kept aside so that the next write starts afresh.
std::expected<std::vector<Entry>, QString> load() {
  const QString path = Paths::sharesInFlightFile();
  // A missing file means no shares in flight: an empty list, not an error.
  if (!QFileInfo::exists(path)) return {};
  const auto read = PropertyList::read(path, kMaxJournalBytes);
  QVariantList shares;
  bool malformed = false;
  if (!read) {
    HVLogWithPrefix(kJournalLog | LogCategory::Error, "Shares in flight: %s",
                    qUtf8Printable(read.error().text));
    // A read error other than Malformed leaves the file untouched and fails every change that
    // loads it.
    if (read.error().kind != PropertyList::ReadError::Kind::Malformed)
      return std::unexpected(read.error().text);
    malformed = true;
  } else if (read->typeId() != QMetaType::QVariantMap ||
             read->toMap().value(kShares).typeId() != QMetaType::QVariantList) {
    malformed = true;
  } else {
    shares = read->toMap().value(kShares).toList();
  }
  if (malformed) {
    const auto aside = AtomicFile::keepAside(path);
    HVLogWithPrefix(kJournalLog | LogCategory::Error,
                    "Shares in flight: the journal is not readable and was kept aside as %s",
                    qUtf8Printable(aside ? *aside : aside.error()));
    // Reading as empty means the next save writes a fresh file.
    return {};
  }
  std::vector<Entry> entries;
  for (const QVariant &share : shares) {
    // Bad entries are dropped one by one; the others survive, and the next save writes the file
    // without the dropped ones.
    if (std::optional<Entry> entry = Entry::fromDictionary(share.toMap())) {
      entries.push_back(std::move(*entry));
    } else {
      HVLogWithPrefix(kJournalLog | LogCategory::Error,
                      "Shares in flight: an entry that is not one was dropped");
    }
  }
  return entries;
}

std::expected<void, QString> save(const std::vector<Entry> &entries) {
  const QString path = Paths::sharesInFlightFile();
  // An empty journal is stored as no file at all; a file that exists but cannot be removed is an
  // error.
  if (entries.empty()) {
    if (!QFileInfo::exists(path) || QFile::remove(path)) return {};
    return std::unexpected(QStringLiteral("%1 could not be removed").arg(path));
  }
  if (auto folder = Paths::ensurePrivateDir(QFileInfo(path).path()); !folder)
    return std::unexpected(folder.error());
  QVariantList shares;
  for (const Entry &entry : entries) shares.append(entry.toDictionary());
  return PropertyList::writeFile(path, QVariantMap{{kShares, shares}}, PlistFormat::Xml);
}

// Logs a failed write and passes the result through unchanged, so callers still see the error.
std::expected<void, QString> logged(std::expected<void, QString> written, const char *what) {
  if (!written) {
    HVLogWithPrefix(kJournalLog | LogCategory::Error, "Shares in flight: %s not written: %s", what,
                    qUtf8Printable(written.error()));
  }
  return written;
}

}  // namespace

QVariantMap Entry::toDictionary() const {
  return {{kId, id},         {kCapturePath, capturePath}, {kTitle, title},
          {kProfileGUID, profileGUID}, {kProfile, profile},         {kStarted, started},
          {kLookup, lookup}, {kRemote, remote}};
}

std::optional<Entry> Entry::fromDictionary(const QVariantMap &dictionary) {
  // A value is text only when its type is QString; a missing key or any other type gives nullopt.
  const auto text = [&](const QString &key) -> std::optional<QString> {
    const QVariant value = dictionary.value(key);
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
  };
  // A missing key reads as an empty map, but a value of another type rejects the whole entry.
  const auto map = [&](const QString &key) -> std::optional<QVariantMap> {
    const QVariant value = dictionary.value(key);
    if (!value.isValid()) return QVariantMap();
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return value.toMap();
  };
  const std::optional<QString> id = text(kId);
  const std::optional<QString> capturePath = text(kCapturePath);
  const std::optional<QString> guid = text(kProfileGUID);
  const std::optional<QVariantMap> profile = map(kProfile);
  const std::optional<QVariantMap> lookup = map(kLookup);
  const std::optional<QVariantMap> remote = map(kRemote);
  if (!id || id->isEmpty() || !capturePath || !guid || !profile || !lookup || !remote)
    return std::nullopt;
  Entry entry;
  entry.id = *id;
  entry.capturePath = *capturePath;
  // The title is optional and is empty when it is absent or not text.
  entry.title = text(kTitle).value_or(QString());
  entry.profileGUID = *guid;
  entry.profile = *profile;
  // started is not checked: a missing or unparsable value gives an invalid QDateTime.
  entry.started = dictionary.value(kStarted).toDateTime().toUTC();
  entry.lookup = *lookup;
  entry.remote = *remote;
  return entry;
}

std::expected<QString, QString> add(Entry entry) {
  std::lock_guard lock(gMutex);
  auto loaded = load();
  if (!loaded) return std::unexpected(loaded.error());
  std::vector<Entry> &entries = *loaded;
  // Any id the caller set is replaced by a fresh UUID.
  entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  // The id is held from here on, so entriesToSettle() skips this entry while its share runs, until
  // release().
  gHeld.insert(entry.id);
  entries.push_back(entry);
  if (auto written = logged(save(entries), "a new share"); !written)
    return std::unexpected(written.error());
  return entry.id;
}

std::expected<void, QString> update(const QString &id, const std::function<void(Entry &)> &change) {
  std::lock_guard lock(gMutex);
  auto loaded = load();
  if (!loaded) return std::unexpected(loaded.error());
  std::vector<Entry> &entries = *loaded;
  const auto found = std::ranges::find(entries, id, &Entry::id);
  // An unknown id counts as success and writes nothing.
  if (found == entries.end()) return {};
  change(*found);
  return logged(save(entries), "a change");
}

std::expected<void, QString> remove(const QString &id) {
  std::lock_guard lock(gMutex);
  auto loaded = load();
  if (!loaded) return std::unexpected(loaded.error());
  std::vector<Entry> &entries = *loaded;
  const auto removed = std::erase_if(entries, [&](const Entry &entry) { return entry.id == id; });
  // When nothing matched, the file is not rewritten.
  if (removed == 0) return {};
  return logged(save(entries), "a settled share");
}

std::vector<Entry> entries() {
  std::lock_guard lock(gMutex);
  // A read error gives an empty list here rather than an error.
  return load().value_or(std::vector<Entry>{});
}

std::vector<Entry> entriesToSettle() {
  std::lock_guard lock(gMutex);
  std::vector<Entry> unheld = load().value_or(std::vector<Entry>{});
  // Only entries held by this run's running shares are left out; ids from earlier runs are never
  // in gHeld, so their entries are always returned.
  std::erase_if(unheld, [](const Entry &entry) { return gHeld.contains(entry.id); });
  return unheld;
}

void release(const QString &id) {
  std::lock_guard lock(gMutex);
  // Only an id still held gets a release time, so releasing the same id twice keeps the first
  // time.
  if (gHeld.remove(id)) gReleased[id] = std::chrono::steady_clock::now();
}

std::chrono::steady_clock::time_point stoppedSendingBy(const QString &id) {
  std::lock_guard lock(gMutex);
  const auto released = gReleased.find(id);
  // For example, an entry released 10 s ago returns that moment, and one never released in this
  // run returns gRunStarted.
  return released == gReleased.end() ? gRunStarted : released->second;
}

}  // namespace vesk::ShareJournal
