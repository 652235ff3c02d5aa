/*
 * Points process-wide state at the loopback hosting fake for one test: user defaults, the facade's
 * proxy host and the shared reachability checker. The constructor keeps the previous proxy host so
 * the destructor can put it back. Every email passed to savePassword or storedPassword is
 * recorded, so the destructor deletes its keyring item. The capture helpers write real files under
 * the home's captures folder, which the constructor creates.
 */
#include "HostoraDestinationTestBed.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QUuid>

#include "destinations/hostora/HostoraProfile.h"
#include "destinations/hostoraaccount/HostoraLoginHandler.h"
#include "hosting/HostoraOMatic.h"
#include "hosting/HostoraServiceSettings.h"
#include "platform/UserDefaults.h"
#include "sharing/PasswordKeeper.h"
#include "support/FolderContents.h"

namespace vesk::test {

HostoraDestinationTestBed::HostoraDestinationTestBed() {
  UserDefaults &defaults = UserDefaults::standard();
  defaults.setString(bed.endpoint(), HostoraServiceSettings::kEndpointKey);
  defaults.setString(bed.fake.options().apiKey, HostoraServiceSettings::kAPIKeyKey);
  defaults.setString(bed.fake.options().secretKey, HostoraServiceSettings::kSecretKeyKey);
  defaults.synchronize();
  // Saved so the destructor restores the proxy host that was in place before this bed.
  mSavedHost = HostoraOMatic::hostoraProxyUrl();
  HostoraOMatic::setHostoraProxyUrl(bed.fake.options().webHost);
  ReachabilityChecker::setShared(network);
  HostoraLoginHandler::forgetCountryList();
  // pngCapture and movieCapture write here; neither QImage::save nor QFile::copy creates a missing
  // folder.
  QDir().mkpath(home.file("captures"));
}

HostoraDestinationTestBed::~HostoraDestinationTestBed() {
  ReachabilityChecker::setShared(nullptr);
  HostoraOMatic::setHostoraProxyUrl(mSavedHost);
  for (const QString &email : savedPasswords)
    PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
        {}, email, HostoraProfile::staticProfileClass().profileName));
}

QString HostoraDestinationTestBed::uniqueEmail(const QString &who) {
  return QStringLiteral("%1-%2@example.com")
      .arg(who, QUuid::createUuid().toString(QUuid::WithoutBraces).left(8));
}

void HostoraDestinationTestBed::savePassword(const QString &email, const QString &password) {
  // Recorded before saving, so the destructor removes the item even when the assertion below fails
  // and returns early.
  savedPasswords.append(email);
  ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain(
      password, {}, email, HostoraProfile::staticProfileClass().profileName));
}

std::optional<QString> HostoraDestinationTestBed::storedPassword(const QString &email) {
  // A lookup is recorded too, so any item the code under test stored under this address is removed
  // at teardown.
  savedPasswords.append(email);
  const auto found =
      PasswordKeeper::passwordForHost({}, email, HostoraProfile::staticProfileClass().profileName);
  return found ? *found : std::nullopt;
}

CaptureInfo::Ptr HostoraDestinationTestBed::pngCapture(const QString &name, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  // Each pixel is drawn from its position. For example (300, 5) gives red 300 % 256 = 44, green 5
  // and blue 1500 % 256 = 220. The pattern lets the bytes held at the fake be compared with the
  // file.
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
  const QString path = home.file("captures/" + name);
  EXPECT_TRUE(image.save(path));
  auto capture = CaptureInfo::create();
  capture->setFilePath(path);
  capture->setTitle(QStringLiteral("My capture: a test"));
  capture->setSize(size);
  return capture;
}

CaptureInfo::Ptr HostoraDestinationTestBed::movieCapture(const QString &extension) {
  const QString path = home.file("captures/movie." + extension);
  // Written to the bed's own temporary folder, then copied to the capture's path. QFile::copy does
  // not overwrite, so a second call with the same extension keeps the first file.
  const QString written = writePatternFile(*dir, QStringLiteral("movie"), 150000);
  QFile::copy(written, path);
  auto capture = CaptureInfo::create();
  capture->setFilePath(path);
  capture->setTitle(QStringLiteral("A movie"));
  capture->setSize(QSizeF(640, 480));
  return capture;
}

std::shared_ptr<HostoraProfile> HostoraDestinationTestBed::profile(const QString &email,
                                                                   const QString &folder) {
  // Cast statically: HostoraProfile's defaultProfile is relied on to give a HostoraProfile.
  auto made = std::static_pointer_cast<HostoraProfile>(HostoraProfile::defaultProfile());
  made->setUserEmailAddress(email);
  made->setDestinationFolder(folder);
  return made;
}

QByteArray HostoraDestinationTestBed::everyFileOfTheHome() const {
  return everyFileIn(home.path());
}

}  // namespace vesk::test
