#include <gtest/gtest.h>

#include <functional>

#include "destinations/hostora/HostoraProfile.h"
#include "support/TempHome.h"

namespace vesk {
namespace {

class CountingHandler : public ProfileUpdateHandlerProtocol {
 public:
  void handleUpdatedProfile(Profile &) override { ++count; }
  int count = 0;
};

TEST(HostoraProfileTest, DictionaryDefaultsAndCopy) {
  test::TempHome home;   // the default profile reads the user defaults
  HostoraProfile empty;
  EXPECT_TRUE(empty.folderAbleToEmbed());   // absent means able
  EXPECT_FALSE(empty.storePasswordInKeychain());
  EXPECT_FALSE(empty.serializeToDictionary().contains("userEmailAddress"));

  HostoraProfile profile({{"userEmailAddress", "a@b.c"}, {"destinationFolder", "Vesk"},
                          {"storePasswordInKeychain", true}, {"folderAbleToEmbed", false}});
  profile.setAuthCode("code");
  auto copied = std::static_pointer_cast<HostoraProfile>(profile.copy());
  EXPECT_TRUE(copied->isEqual(profile));
  EXPECT_TRUE(copied->authCode().isEmpty());
  EXPECT_FALSE(copied->folderAbleToEmbed());

  auto defaults = std::static_pointer_cast<HostoraProfile>(HostoraProfile::defaultProfile());
  EXPECT_EQ(defaults->destinationFolder(), "Vesk");
  EXPECT_TRUE(defaults->storePasswordInKeychain());
  EXPECT_TRUE(defaults->folderAbleToEmbed());
}

TEST(HostoraProfileTest, WhichSettersTellTheStore) {
  struct Case {
    const char *name;
    std::function<void(HostoraProfile &)> change;
    int notifications;
  } cases[] = {
      {"new address", [](HostoraProfile &p) { p.setUserEmailAddress("new@b.c"); }, 1},
      {"same address other case", [](HostoraProfile &p) { p.setUserEmailAddress("A@B.C"); }, 0},
      {"null address", [](HostoraProfile &p) { p.setUserEmailAddress(QString()); }, 0},
      {"first user name", [](HostoraProfile &p) { p.setUserName("ann"); }, 1},
      {"keychain flag changes", [](HostoraProfile &p) { p.setStorePasswordInKeychain(false); }, 1},
      {"keychain flag unchanged", [](HostoraProfile &p) { p.setStorePasswordInKeychain(true); }, 0},
      {"folder", [](HostoraProfile &p) { p.setDestinationFolder("Other"); }, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HostoraProfile profile({{"userEmailAddress", "a@b.c"}, {"storePasswordInKeychain", true}});
    auto handler = std::make_shared<CountingHandler>();
    profile.setUpdateHandlerDelegate(handler);
    c.change(profile);
    EXPECT_EQ(handler->count, c.notifications);
  }
}

TEST(HostoraProfileTest, EqualityComparesSettingsButNotTheAuthCode) {
  HostoraProfile a({{"userEmailAddress", "a@b.c"}, {"userName", "ann"}});
  HostoraProfile b({{"userEmailAddress", "a@b.c"}, {"userName", "ann"}});
  b.setAuthCode("x");
  EXPECT_TRUE(a.isEqual(b));
  b.setAllowCommenting(true);
  EXPECT_FALSE(a.isEqual(b));
  EXPECT_FALSE(a.isEqual(HostoraProfile({{"userEmailAddress", "a@b.c"}})));
}

}  // namespace
}  // namespace vesk
