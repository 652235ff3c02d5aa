#include <gtest/gtest.h>

#include "destinations/copy/CopyProfile.h"
#include "destinations/file/FileProfile.h"

namespace vesk {
namespace {

// A copy has nothing to tell two profiles apart by, so every copy button shares one profile.
TEST(CopyProfileTest, AnyTwoCopyProfilesAreEqualAndNoOtherClassIs) {
  EXPECT_TRUE(CopyProfile().isEqual(CopyProfile({{"isEmbed", true}})));
  EXPECT_FALSE(CopyProfile().isEqual(FileProfile()));
  EXPECT_FALSE(FileProfile().isEqual(CopyProfile()));
}

}  // namespace
}  // namespace vesk
