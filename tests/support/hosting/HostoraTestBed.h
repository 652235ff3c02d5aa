#pragma once

// What the hosting tests share: the fake service with one account, proxies pointed at it, test
// files and a progress recorder.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>
#include <mutex>
#include <vector>

#include "FakeHostoraService.h"
#include "hosting/HostoraProxy.h"
#include "hosting/HostoraServiceSettings.h"
#include "sharing/ProgressObserver.h"

namespace vesk::test {

inline const QString kUserName = QStringLiteral("alice");
// Per test process: every test shares the session's one keyring, and a test bed removes the
// passwords it saved when it ends, so a fixed address would take the password from under a test
// running beside it.
inline const QString kEmail = QStringLiteral("alice-%1@example.com").arg(QCoreApplication::applicationPid());
inline const QString kPassword = QStringLiteral("correct horse battery");

// The fake with the account alice, and proxies on it.
class HostoraTestBed {
 public:
  explicit HostoraTestBed(FakeHostoraService::Options options = {}) : fake(std::move(options)) {
    userId = fake.addUser(kUserName, kEmail, kPassword);
  }

  QString endpoint() const {
    return (fake.options().tls ? QStringLiteral("https://") : QString()) + fake.endpoint();
  }

  std::unique_ptr<HostoraProxy> proxy(const HostoraProxyOptions &options = {}) const {
    return HostoraProxy::serverWithURL(endpoint(), fake.options().apiKey,
                                       fake.options().secretKey, options);
  }

  std::unique_ptr<HostoraProxy> signedInProxy(const HostoraProxyOptions &options = {}) {
    auto signedIn = proxy(options);
    signedIn->setAuthCode(fake.authCodeFor(kUserName));
    return signedIn;
  }

  HostoraServiceSettings settings() const {
    return {endpoint(), fake.options().apiKey, fake.options().secretKey, {}};
  }

  // The preferences that point the built program at the fake.
  QVariantMap programPreferences() const {
    return {{"HostoraAPI", endpoint()},
            {"HostoraAPIKey", fake.options().apiKey},
            {"HostoraSecretKey", fake.options().secretKey}};
  }

  // Every request the fake saw was well formed, carried the key and a valid signature, and no
  // account's password.
  void expectEveryRequestSignedAndClean() const {
    const std::vector<RecordedRequest> all = fake.requests();
    EXPECT_FALSE(all.empty());
    for (const RecordedRequest &request : all) {
      EXPECT_TRUE(request.protocolError.isEmpty())
          << qPrintable(request.method) << ": " << qPrintable(request.protocolError);
      EXPECT_TRUE(request.apiKeyValid) << qPrintable(request.method);
      EXPECT_TRUE(request.signatureValid) << qPrintable(request.method);
      EXPECT_FALSE(request.carriesClearPassword) << qPrintable(request.method);
    }
  }

  FakeHostoraService fake;
  QString userId;
};

// A file of `size` bytes whose content changes with every byte position, so a chunk in the wrong
// place shows.
inline QString writePatternFile(const QTemporaryDir &dir, const QString &name, qint64 size) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  QByteArray block(1 << 20, Qt::Uninitialized);
  quint32 state = 2463534242u;
  for (qint64 written = 0; written < size;) {
    for (char &c : block) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      c = static_cast<char>(state);
    }
    const qint64 piece = std::min<qint64>(block.size(), size - written);
    file.write(block.constData(), piece);
    written += piece;
  }
  return path;
}

inline QByteArray fileBytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Remembers every progress report; answers `goOn` until `stopAfter` reports were made.
class RecordingObserver : public ProgressObserver {
 public:
  struct Report {
    float percent;
    qint64 bytes;
    qint64 total;
  };
  bool updateProgress(float percent, qint64 bytesSent, qint64 totalSize, const QVariant &) override {
    std::lock_guard lock(mutex);
    reports.push_back({percent, bytesSent, totalSize});
    return stopAfter < 0 || static_cast<int>(reports.size()) < stopAfter;
  }
  std::vector<float> percents() const {
    std::lock_guard lock(mutex);
    std::vector<float> values;
    for (const Report &report : reports) values.push_back(report.percent);
    return values;
  }

  mutable std::mutex mutex;
  std::vector<Report> reports;
  int stopAfter = -1;  // answer false from this report on (-1: never)
};

// The `dataLength` of every append the fake saw, in order.
inline std::vector<qint64> appendSizes(const FakeHostoraService &fake) {
  std::vector<qint64> sizes;
  for (const RecordedRequest &request : fake.requestsFor(QStringLiteral("Hostora.Upload.AppendData"))) {
    sizes.push_back(request.value(QStringLiteral("dataLength")).toLongLong());
  }
  return sizes;
}

}  // namespace vesk::test
