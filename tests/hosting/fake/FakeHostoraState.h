#pragma once

// The fake service's insides, shared by its request handling and its method table.

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "FakeHostoraService.h"

namespace vesk::test {

class FakeHostoraService::State {
 public:
  std::mutex mutex;
  std::map<QString, User> users;               // by user id
  std::map<QString, QString> clearPasswords;   // user id -> password (for the clear-text check)
  std::map<QString, QString> authCodes;        // code -> user id
  std::set<QString> expiredCodes;
  std::map<QString, Group> groups;             // by id
  std::map<QString, MediaSet> sets;            // by id
  std::map<QString, Media> media;              // by id
  std::map<QString, QString> downloads;        // download id -> media id
  std::vector<RecordedRequest> requests;
  struct ActiveFault {
    FakeFault fault;
    int seen = 0;
  };
  std::vector<ActiveFault> faults;
  int nextId = 1000;

  QString newId(const char *prefix) { return QString::fromLatin1(prefix) + QString::number(++nextId); }
  User *userByName(const QString &name);
  User *userByEmail(const QString &email);
  qint64 storedBytesOf(const QString &userId) const;
};

struct FakeHostoraService::Call {
  const HttpRequest &http;
  RecordedRequest record;
  std::map<QString, QString> params;
  std::map<QString, QByteArray> files;

  QString param(const QString &name) const {
    const auto it = params.find(name);
    return it == params.end() ? QString() : it->second;
  }
  bool has(const QString &name) const { return params.count(name) != 0; }
};

// What a service method answers: the XML inside `<rsp stat="ok">`, an error, or raw bytes.
struct FakeAnswer {
  int code = 0;
  QString message;
  QByteArray xml;
  std::optional<QByteArray> raw;

  static FakeAnswer ok(const QByteArray &xml = {}) { return {0, {}, xml, std::nullopt}; }
  static FakeAnswer error(int code, const QString &message) { return {code, message, {}, std::nullopt}; }
};

// `<name>text</name>` with the text escaped; an empty text gives `<name/>`.
QByteArray xmlElement(const char *name, const QString &text);

struct FakeMethodContext {
  FakeHostoraService::State &state;
  const FakeHostoraService::Options &options;
  QString storageDir;
  FakeHostoraService::Call &call;
};

using FakeMethod = std::function<FakeAnswer(FakeMethodContext &)>;
// Every service method the fake speaks, by name. Runs with the state's mutex held.
const std::map<QString, FakeMethod> &fakeMethodTable();

}  // namespace vesk::test
