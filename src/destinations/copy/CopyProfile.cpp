/*
 * Describes the Copy destination in one static profile class, built on first use, with no settings
 * and no internet access, and makes its profiles. Two profiles are equal when both are
 * CopyProfiles, whatever else they hold.
 */
#include "destinations/copy/CopyProfile.h"

#include "destinations/copy/CopyDestinationHooks.h"

namespace vesk {

const ProfileClass &CopyProfile::staticProfileClass() {
  // A function-local static is initialised once, so every caller and each CopyProfile constructor
  // share this one description.
  static const ProfileClass profileClass{
      .className = QStringLiteral("CopyProfile"),
      .serializationKey = QStringLiteral("cpProfile"),
      .profileName = QStringLiteral("Copy"),
      .shareHandlerName = QStringLiteral("CopyShareHandler2"),
      .defaultIconPath = QStringLiteral("CopyShareHandlerIcon"),
      .defaultButtonIconPath = QStringLiteral("bCopy"),
      .supportsFileTypes = FileTypes::Image,
      .resultType = ResultTypeKind::ClipboardImage,
      .requiresInternetAccess = false,
      .settings = {},
      .make = [](const QVariantMap &dictionary) { return std::make_shared<CopyProfile>(dictionary); },
      .makeDefault = &CopyProfile::defaultProfile,
      .makeSetupPane = &makeCopySetupPane,
      .successToast = copySuccessToast(),
  };
  return profileClass;
}

Profile::Ptr CopyProfile::defaultProfile() { return std::make_shared<CopyProfile>(); }

bool CopyProfile::isEqual(const Profile &other) const {
  return dynamic_cast<const CopyProfile *>(&other) != nullptr;
}

}  // namespace vesk
