#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace vesk {

// The journal of shares in flight: one entry for each share that has put, or may have put, a copy
// of a capture at its destination which no history record holds yet. A share writes its entry
// before its upload starts and again once the service names the copy; the entry goes when the
// history has recorded the share, or when what arrived is gone again. Whatever a kill, a crash or
// a service that would not delete leaves is settled at the next start (ShareManager2).
//
// One small property list (Paths::sharesInFlightFile()), read whole through the guarded reader
// and replaced atomically at every change; a file that is not a journal is kept aside and the
// journal starts empty. One that cannot be read is left as it is: it reads as empty and every
// change fails, so a share goes on without an entry rather than write over what it may hold.
// Any thread; calls are serialised.
namespace ShareJournal {

struct Entry {
  QString id;            // made by add()
  QString capturePath;   // the capture's file, which names its history item
  QString title;         // the capture's title (the log, the look-ups)
  QString profileGUID;
  QVariantMap profile;   // the profile as the capture's snapshot holds it
  QDateTime started;     // UTC, when the upload began
  // What the destination's look-up needs to find a copy whose reply was lost (its own keys).
  QVariantMap lookup;
  // The copy's identity once the service named it: the keys the capture's record takes.
  QVariantMap remote;

  QVariantMap toDictionary() const;
  // Nothing for a dictionary that is not an entry.
  static std::optional<Entry> fromDictionary(const QVariantMap &dictionary);
};

// Adds the entry under a new id, which it returns.
std::expected<QString, QString> add(Entry entry);
// Changes the entry `id` in place; nothing happens when there is none.
std::expected<void, QString> update(const QString &id, const std::function<void(Entry &)> &change);
std::expected<void, QString> remove(const QString &id);
std::vector<Entry> entries();
// The entries an earlier run of the program left: this run's belong to shares it is running or
// has kept for the next start.
std::vector<Entry> entriesFromEarlierRuns();

}  // namespace ShareJournal
}  // namespace vesk
