#include <gtest/gtest.h>

#include <QDir>

#include "destinations/BuiltinDestinations.h"
#include "destinations/hostora/HostoraProfile.h"
#include "hosting/MasterHostoraInfo.h"
#include "platform/PropertyList.h"
#include "sharing/ButtonConfigManager.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerRegistry.h"
#include "support/TempHome.h"

namespace vesk {
namespace {

class BuiltinDestinationsTest : public ::testing::Test {
 protected:
  test::TempHome home;
  ProfileLoader loader;
  ShareHandlerRegistry handlers;
};

// Every registered profile class that names a share handler gets it.
TEST_F(BuiltinDestinationsTest, EveryProfileClassFindsItsShareHandler) {
  ASSERT_TRUE(registerBuiltinDestinations(loader, handlers));
  const QStringList keys = loader.registeredKeys();
  EXPECT_EQ(keys.size(), QSet<QString>(keys.begin(), keys.end()).size());
  for (const QString &key : keys) {
    SCOPED_TRACE(qPrintable(key));
    const auto profileClass = loader.profileClass(key);
    ASSERT_TRUE(profileClass);
    const auto made = loader.defaultProfile(key);
    ASSERT_TRUE(made);
    EXPECT_EQ((*made)->serializationKey(), key);
    EXPECT_TRUE(handlers.instantiateShareHandler(profileClass->shareHandlerName));
  }
}

TEST_F(BuiltinDestinationsTest, ASecondRegistrationIsRefused) {
  ASSERT_TRUE(registerBuiltinDestinations(loader, handlers));
  const auto again = registerBuiltinDestinations(loader, handlers);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, RegistryError::Kind::Duplicate);
}

TEST_F(BuiltinDestinationsTest, AFirstRunGetsTheHostingSaveAndCopyButtons) {
  ASSERT_TRUE(registerBuiltinDestinations(loader, handlers));
  MasterHostoraInfo::sharedMasterInfo().setDefaultAccountInfo({{"emailAddress", "ann@example.com"},
                                                               {"userName", "ann"},
                                                               {"authCode", "secret-code"},
                                                               {"storePasswordInKeychain", 1}});
  ProfileManager profiles(loader);
  ButtonConfigManager buttons;
  buttons.installDefaultButtons(profiles);

  const QList<ButtonModel> installed = buttons.buttons();
  ASSERT_EQ(installed.size(), 3);
  const struct {
    const char *name, *icon, *key;
  } expected[] = {{"Share via Hostora", "bShare", "hrProfile"},
                  {"Save", "bSave", "fpProfile"},
                  {"Copy", "bCopy", "cpProfile"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(installed[i].name(), expected[i].name);
    EXPECT_EQ(installed[i].iconPath(), expected[i].icon);
    const auto stored = PropertyList::readFile(
        QDir(ProfileManager::pathToProfileFolder()).filePath(installed[i].profileGuid() + ".plist"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->toMap().value("serializationKey").toString(), expected[i].key);
  }
  auto hostora = std::dynamic_pointer_cast<HostoraProfile>(
      profiles.profileForGUID(installed[0].profileGuid()));
  ASSERT_TRUE(hostora);
  EXPECT_EQ(hostora->userEmailAddress(), "ann@example.com");
  EXPECT_EQ(hostora->userName(), "ann");
  EXPECT_TRUE(hostora->storePasswordInKeychain());
  EXPECT_EQ(hostora->destinationFolder(), "Vesk");
  EXPECT_EQ(hostora->authCode(), "secret-code");
}

}  // namespace
}  // namespace vesk
