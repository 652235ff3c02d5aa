/*
 * Describes the hosting profile class once and builds the default profiles from the shared account
 * info. The class is a function-local static, built on first use, holding its keys, defaults,
 * storage and hooks. defaultButtonProfile() starts from defaultProfile() and lays the stored login
 * result over it when there is one. The e-mail and user-name setters go through
 * setTextIgnoringCase, unlike the plain setValue setters in the header.
 */
#include "destinations/hostora/HostoraProfile.h"

#include "destinations/hostora/HostoraDestinationHooks.h"
#include "hosting/MasterHostoraInfo.h"
#include "log/HVLog.h"

namespace vesk {

const ProfileClass &HostoraProfile::staticProfileClass() {
  using enum SettingChange;
  using enum SettingStorage;
  // The language runs this initialisation once, even if several first calls arrive at the same
  // time. The same object is then returned by reference for the rest of the run.
  static const ProfileClass profileClass{
      .className = QStringLiteral("HostoraProfile"),
      .serializationKey = QStringLiteral("hrProfile"),
      .profileName = QStringLiteral("Hostora"),
      .shareHandlerName = QStringLiteral("HostoraShareHandler2"),
      .defaultIconPath = QStringLiteral("HostoraShareHandlerIcon"),
      .defaultButtonIconPath = QStringLiteral("bShare"),
      .supportsFileTypes = FileTypes::All,
      .resultType = ResultTypeKind::ClipboardString,
      .requiresInternetAccess = true,
      .settings =
          {
              {kUserEmailAddress, QString(), Announced, Stored},
              {kDestinationFolder, QString(), Silent, Stored},
              {kUserName, QString(), Announced, Stored},
              {kAuthCode, QString(), Silent, MemoryOnly},
              {kStorePasswordInKeychain, false, Announced, Stored},
              {kAllowCommenting, false, Silent, Stored},
              {kEmailCommentingNotifications, false, Silent, Stored},
              {kFolderAbleToEmbed, true, Silent, Stored},
          },
      .make = [](const QVariantMap &dictionary) {
        // Rebuilds a profile from a stored dictionary; keys missing from it take the defaults
        // listed in settings.
        return std::make_shared<HostoraProfile>(dictionary);
      },
      .makeDefault = &HostoraProfile::defaultProfile,
      .makeSetupPane = &makeHostoraSetupPane,
      .successToast = hostoraSuccessToast(),
      .loginWindow = hostoraLoginWindow(),
      .startUp = &installHostoraDestination,
      .firstRun = &makeHostoraFirstRun,
  };
  return profileClass;
}

Profile::Ptr HostoraProfile::defaultProfile() {
  // Only three keys are set here. The rest take their class defaults, so comments are off and the
  // auth code is empty.
  QVariantMap settings{{kDestinationFolder, QStringLiteral("Vesk")},
                       {kStorePasswordInKeychain, true},
                       {kFolderAbleToEmbed, true}};
  const QString address = MasterHostoraInfo::sharedMasterInfo().defaultEmailAddress();
  // An empty default address is left out rather than stored, so the profile carries no account
  // address.
  if (!address.isEmpty()) settings.insert(kUserEmailAddress, address);
  return std::make_shared<HostoraProfile>(settings);
}

Profile::Ptr HostoraProfile::defaultButtonProfile() {
  // The static cast holds because defaultProfile() always makes a HostoraProfile.
  auto profile = std::static_pointer_cast<HostoraProfile>(defaultProfile());
  const QVariantMap account = MasterHostoraInfo::sharedMasterInfo().defaultAccountInfo();
  // With no stored account, the plain default profile is returned and the fact is logged under
  // Sharing.
  if (account.isEmpty()) {
    HVLogWithPrefix(LogCategory::Sharing, "no default account info");
    return profile;
  }
  profile->setUserEmailAddress(account.value(QStringLiteral("emailAddress")).toString());
  profile->setAuthCode(account.value(QStringLiteral("authCode")).toString());
  profile->setUserName(account.value(QStringLiteral("userName")).toString());
  // The flag is read as an integer, so any non-zero value turns it on. A stored true gives 1 and
  // so true; a missing key gives 0 and so false.
  profile->setStorePasswordInKeychain(
      account.value(QStringLiteral("storePasswordInKeychain")).toLongLong() != 0);
  return profile;
}

void HostoraProfile::setUserEmailAddress(const QString &address) {
  setTextIgnoringCase(kUserEmailAddress, address);
}

void HostoraProfile::setUserName(const QString &name) { setTextIgnoringCase(kUserName, name); }

}  // namespace vesk
