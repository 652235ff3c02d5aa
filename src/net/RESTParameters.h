#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace vesk {

// Named parameters of a REST call in the order they were first added; adding a name again replaces
// its value in place. A value is a QString (a string parameter), a QByteArray (a file part of a
// POST body) or, rarely, another type (a non-string parameter, which the signature names without
// its value).
class RESTParameters {
 public:
  using Entry = std::pair<QString, QVariant>;

  RESTParameters() = default;
  RESTParameters(std::initializer_list<Entry> entries) {
    for (const Entry &entry : entries) set(entry.first, entry.second);
  }

  // False for an invalid (missing) value, which is not stored.
  bool set(const QString &name, const QVariant &value) {
    if (!value.isValid()) return false;
    for (Entry &entry : mEntries) {
      if (entry.first == name) {
        entry.second = value;
        return true;
      }
    }
    mEntries.emplace_back(name, value);
    return true;
  }

  std::optional<QVariant> value(const QString &name) const {
    for (const Entry &entry : mEntries) {
      if (entry.first == name) return entry.second;
    }
    return std::nullopt;
  }
  bool contains(const QString &name) const { return value(name).has_value(); }
  bool isEmpty() const { return mEntries.empty(); }
  std::size_t size() const { return mEntries.size(); }

  auto begin() const { return mEntries.begin(); }
  auto end() const { return mEntries.end(); }

 private:
  std::vector<Entry> mEntries;
};

// Per-call settings: a read time-out (seconds without progress) and the number of attempts. What
// is not given comes from the server.
struct RESTCallOptions {
  std::optional<int> timeOutSeconds;
  std::optional<int> maxNumberOfAttempts;
  // Seconds the whole call (every attempt and the pauses between them) may take.
  std::optional<int> timeLimitSeconds;

  static RESTCallOptions withTimeOut(int seconds) { return {seconds, std::nullopt, std::nullopt}; }
};

}  // namespace vesk
