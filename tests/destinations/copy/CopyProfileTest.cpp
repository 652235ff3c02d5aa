#include <gtest/gtest.h>

#include "destinations/copy/CopyProfile.h"

namespace vesk {
namespace {

TEST(CopyProfileTest, AnyTwoCopyProfilesAreEqual) {
  EXPECT_TRUE(CopyProfile().isEqual(CopyProfile({{"isEmbed", true}})));
}

}  // namespace
}  // namespace vesk
