/*
 * Gives the copy destination its profile class, its default, its copies and its equality.
 */
#include "sharing/copy/CopyProfile.h"

namespace vesk {

const ProfileClass &CopyProfile::staticProfileClass() {
  // Looked up once by its key and kept for the process's life; the lookup result is dereferenced
  // without a check.
  static const ProfileClass &known = *knownProfileClass(QStringLiteral("cpProfile"));
  return known;
}

Profile::Ptr CopyProfile::defaultProfile() { return std::make_shared<CopyProfile>(); }

Profile::Ptr CopyProfile::copy() const {
  return std::make_shared<CopyProfile>(serializeToDictionary());
}

bool CopyProfile::isEqual(const Profile &other) const {
  // Any two copy profiles compare equal, whatever their settings.
  return dynamic_cast<const CopyProfile *>(&other) != nullptr;
}

}  // namespace vesk
