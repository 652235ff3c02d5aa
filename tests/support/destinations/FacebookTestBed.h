#pragma once

// What the Facebook destination's tests share: the hosting test bed, the Facebook fake over TLS
// with its own authority and the user defaults pointing the program at it.

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "support/destinations/FakeFacebookService.h"
#include "support/destinations/HostoraDestinationTestBed.h"
#include "support/net/LocalCertificateAuthority.h"

namespace vesk {
class FacebookProfile;
}

namespace vesk::test {

class FacebookTestBed {
 public:
  static inline const QString kWebHost = QStringLiteral("facebook.test");

  FacebookTestBed();
  ~FacebookTestBed();

  // A signed-in profile (uid 100, the fake's session) for alice's Hostora account, its keyring item
  // holding alice's code and the session secret; removed when the bed goes.
  std::shared_ptr<FacebookProfile> profile(bool withItem = true);
  void forgetLater(const QString &user) { mItems.append(user); }

  HostoraDestinationTestBed hosting;
  QTemporaryDir certificates;
  LocalCertificateAuthority authority{certificates.path()};
  std::unique_ptr<FakeFacebookService> facebook;

 private:
  QStringList mItems;
};

}  // namespace vesk::test
