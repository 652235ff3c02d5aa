#pragma once

#include "sharing/Profile.h"

namespace vesk {

// "Copy": puts the captured image itself on the clipboard. No settings of its own.
class CopyProfile : public Profile {
 public:
  explicit CopyProfile(const QVariantMap &dictionary = {})
      : Profile(staticProfileClass(), dictionary) {}

  static const ProfileClass &staticProfileClass();
  static Profile::Ptr defaultProfile();

  // Any two copy profiles are equal, whatever their embed flag: a copy has no result text for the
  // flag to change, so such profiles share one GUID.
  bool isEqual(const Profile &other) const override;
};

}  // namespace vesk
