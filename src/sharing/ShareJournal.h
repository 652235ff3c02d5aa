#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace vesk {

// The journal of shares in flight: one entry for each share that has put, or may have put, a copy
// of a capture at its destination which no history record holds yet. A share writes its entry
// before its upload starts and again once the service names the copy; the entry goes when the
// history has recorded the share, or when what arrived is gone again. Whatever a kill, a crash or
// a service that would not delete leaves the share manager settles (ShareManager2): at the next
// start, and what a share of this run left, later in the run.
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

// Adds the entry under a new id, which it returns. It belongs to the share (or sheet) of this run
// that wrote it until release().
std::expected<QString, QString> add(Entry entry);
// Changes the entry `id` in place; nothing happens when there is none.
std::expected<void, QString> update(const QString &id, const std::function<void(Entry &)> &change);
std::expected<void, QString> remove(const QString &id);
std::vector<Entry> entries();
// The entries to settle: those earlier runs left and those this run's shares released. The others
// belong to a share that runs or to a sheet, which settle them themselves or leave them to the
// next start.
std::vector<Entry> entriesToSettle();
// The share that wrote the entry `id` has ended and left it unsettled: from now on it is settled
// as an earlier run's is.
void release(const QString &id);
// A time by which the upload of the entry `id` had stopped sending: when its share released it;
// for an earlier run's entry, the start of this run, since that run had ended by then.
std::chrono::steady_clock::time_point stoppedSendingBy(const QString &id);

}  // namespace ShareJournal
}  // namespace vesk
