#pragma once

#include "sharing/Profile.h"

namespace vesk {

// "Copy": puts the captured image itself on the clipboard. No settings of its own.
class CopyProfile : public Profile {
 public:
  explicit CopyProfile(const QVariantMap &dictionary = {}) : Profile(dictionary) {}

  static const ProfileClass &staticProfileClass();
  static Profile::Ptr defaultProfile();

  const ProfileClass &profileClass() const override { return staticProfileClass(); }
  Profile::Ptr copy() const override;
  // Any two copy profiles are equal: there is nothing to tell them apart by.
  bool isEqual(const Profile &other) const override;
};

}  // namespace vesk
