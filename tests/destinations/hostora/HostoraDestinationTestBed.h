#pragma once

// What the hosting destination's tests share: a temporary home whose settings point the program
// at the loopback fake of the service (account "alice"), a network that can be switched off,
// capture files, profiles and a scripted sign-in.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QUuid>
#include <atomic>
#include <memory>

#include "core/CaptureInfo.h"
#include "core/DefaultsKeys.h"
#include "destinations/hostora/HostoraLoginHandler.h"
#include "destinations/hostora/HostoraLoginKeys.h"
#include "destinations/hostora/HostoraProfile.h"
#include "destinations/hostora/HostoraShareHandler2.h"
#include "hosting/HostoraOMatic.h"
#include "hosting/HostoraServiceSettings.h"
#include "hosting/HostoraTestBed.h"
#include "platform/UserDefaults.h"
#include "sharing/PasswordKeeper.h"
#include "sharing/ReachabilityChecker.h"
#include "support/FolderContents.h"
#include "support/TempHome.h"

namespace vesk::test {

// The network as the tests want it.
class SwitchableReachability : public ReachabilityChecker {
 public:
  bool isReachable(const QString &) override { return online; }
  std::atomic<bool> online = true;
};

class HostoraDestinationTestBed {
 public:
  HostoraDestinationTestBed() {
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setString(bed.endpoint(), HostoraServiceSettings::kEndpointKey);
    defaults.setString(bed.fake.options().apiKey, HostoraServiceSettings::kAPIKeyKey);
    defaults.setString(bed.fake.options().secretKey, HostoraServiceSettings::kSecretKeyKey);
    defaults.synchronize();
    mSavedHost = HostoraOMatic::hostoraProxyUrl();
    HostoraOMatic::setHostoraProxyUrl(bed.fake.options().webHost);
    ReachabilityChecker::setShared(network);
    HostoraLoginHandler::forgetCountryList();
    QDir().mkpath(home.file("captures"));
  }
  ~HostoraDestinationTestBed() {
    ReachabilityChecker::setShared(nullptr);
    HostoraOMatic::setHostoraProxyUrl(mSavedHost);
    for (const QString &email : savedPasswords)
      PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
          {}, email, HostoraProfile::staticProfileClass().profileName));
  }

  // A unique address, so tests sharing the keyring never see each other's passwords.
  static QString uniqueEmail(const QString &who) {
    return QStringLiteral("%1-%2@example.com")
        .arg(who, QUuid::createUuid().toString(QUuid::WithoutBraces).left(8));
  }

  void savePassword(const QString &email, const QString &password) {
    savedPasswords.append(email);
    ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain(
        password, {}, email, HostoraProfile::staticProfileClass().profileName));
  }
  std::optional<QString> storedPassword(const QString &email) {
    savedPasswords.append(email);
    const auto found = PasswordKeeper::passwordForHost(
        {}, email, HostoraProfile::staticProfileClass().profileName);
    return found ? *found : std::nullopt;
  }

  // A PNG capture of `size` with a pattern, so the bytes at the fake can be compared.
  CaptureInfo::Ptr pngCapture(const QString &name = QStringLiteral("capture.png"),
                              QSize size = QSize(320, 200)) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    const QString path = home.file("captures/" + name);
    EXPECT_TRUE(image.save(path));
    auto capture = CaptureInfo::create();
    capture->setFilePath(path);
    capture->setTitle(QStringLiteral("My capture: a test"));
    capture->setSize(size);
    return capture;
  }

  CaptureInfo::Ptr movieCapture(const QString &extension = QStringLiteral("mp4")) {
    const QString path = home.file("captures/movie." + extension);
    const QString written = writePatternFile(*dir, QStringLiteral("movie"), 150000);
    QFile::copy(written, path);
    auto capture = CaptureInfo::create();
    capture->setFilePath(path);
    capture->setTitle(QStringLiteral("A movie"));
    capture->setSize(QSizeF(640, 480));
    return capture;
  }

  // A profile of the account `email` in `folder`.
  static std::shared_ptr<HostoraProfile> profile(const QString &email = kEmail,
                                                 const QString &folder = QStringLiteral("Vesk")) {
    auto made = std::static_pointer_cast<HostoraProfile>(HostoraProfile::defaultProfile());
    made->setUserEmailAddress(email);
    made->setDestinationFolder(folder);
    return made;
  }

  // Every file of the temporary home as text, to look for what must never be written.
  QByteArray everyFileOfTheHome() const {
    return vesk::test::everyFileIn(home.path());
  }

  TempHome home;
  HostoraTestBed bed;
  std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
  std::shared_ptr<SwitchableReachability> network = std::make_shared<SwitchableReachability>();
  QStringList savedPasswords;

 private:
  QString mSavedHost;
};

// Answers the sign-in window's question from a script and counts the questions.
struct ScriptedSignIn {
  HostoraShareHandler2::SignInPrompt prompt() {
    return [this](const QString &email, bool useKeychain) -> std::optional<QVariantMap> {
      ++asked;
      askedEmail = email;
      askedKeychain = useKeychain;
      return answer;
    };
  }
  std::optional<QVariantMap> answer;
  int asked = 0;
  QString askedEmail;
  bool askedKeychain = false;
};

}  // namespace vesk::test
