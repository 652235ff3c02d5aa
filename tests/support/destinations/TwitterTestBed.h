#pragma once

// What the Twitter destination's tests share: the hosting test bed (temporary home, the hosting
// fake, a switchable network), the Twitter and bit.ly fake over TLS with its own authority, the
// user defaults pointing the program at both, and a browser that only records the pages opened.

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <mutex>

#include "support/destinations/FakeTwitterService.h"
#include "support/destinations/HostoraDestinationTestBed.h"
#include "support/net/LocalCertificateAuthority.h"

namespace vesk {
class TwitterProfile;
}

namespace vesk::test {

class TwitterTestBed {
 public:
  static inline const QString kWebHost = QStringLiteral("twitter.test");

  TwitterTestBed();
  ~TwitterTestBed();

  // A profile of Twitter user `userId` for a fresh Hostora address (alice's when `alice`); its
  // keyring item is removed when the bed goes.
  std::shared_ptr<TwitterProfile> profile(const QString &userId = QStringLiteral("43"),
                                          bool alice = true);
  // Gives the profile's keyring item the fake's access token and alice's auth code.
  void authorize(TwitterProfile &profile);
  // Remembers a keyring item to remove at the end.
  void forgetLater(const QString &user) { mItems.append(user); }

  QStringList openedPages() const;

  HostoraDestinationTestBed hosting;
  QTemporaryDir certificates;
  LocalCertificateAuthority authority{certificates.path()};
  std::unique_ptr<FakeTwitterService> twitter;

 private:
  mutable std::mutex mMutex;
  QStringList mOpened;
  QStringList mItems;
};

}  // namespace vesk::test
