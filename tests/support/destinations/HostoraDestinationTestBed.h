#pragma once

// What the hosting destination's tests share: a temporary home whose settings point the program
// at the loopback fake of the service (account "alice"), a network that can be switched off,
// capture files and profiles.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <optional>

#include "core/CaptureInfo.h"
#include "sharing/ReachabilityChecker.h"
#include "support/TempHome.h"
#include "support/hosting/HostoraTestBed.h"

namespace vesk {
class HostoraProfile;
}

namespace vesk::test {

// The network as the tests want it.
class SwitchableReachability : public ReachabilityChecker {
 public:
  bool isReachable(const QString &) override { return online; }
  std::atomic<bool> online = true;
};

class HostoraDestinationTestBed {
 public:
  HostoraDestinationTestBed();
  ~HostoraDestinationTestBed();

  // A unique address, so tests sharing the keyring never see each other's passwords.
  static QString uniqueEmail(const QString &who);

  void savePassword(const QString &email, const QString &password);
  std::optional<QString> storedPassword(const QString &email);

  // A PNG capture of `size` with a pattern, so the bytes at the fake can be compared.
  CaptureInfo::Ptr pngCapture(const QString &name = QStringLiteral("capture.png"),
                              QSize size = QSize(320, 200));
  CaptureInfo::Ptr movieCapture(const QString &extension = QStringLiteral("mp4"));

  // A profile of the account `email` in `folder`.
  static std::shared_ptr<HostoraProfile> profile(const QString &email = kEmail,
                                                 const QString &folder = QStringLiteral("Vesk"));

  // Every file of the temporary home as text, to look for what must never be written.
  QByteArray everyFileOfTheHome() const;

  TempHome home;
  HostoraTestBed bed;
  std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
  std::shared_ptr<SwitchableReachability> network = std::make_shared<SwitchableReachability>();
  QStringList savedPasswords;

 private:
  QString mSavedHost;
};

}  // namespace vesk::test
