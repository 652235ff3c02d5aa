// Dotted version numbers compared part by part, with bad input.
#include <gtest/gtest.h>

#include "core/VersionCompare.h"

namespace vesk {
namespace {

using namespace HVNVersionCompareCategory;

struct Case {
  const char *left;
  const char *right;
  int expected;  // -1 less, 0 equal, 1 greater
};

class VersionCompareTable : public ::testing::TestWithParam<Case> {};

TEST_P(VersionCompareTable, ComparesAndAnswersEveryQuestionAlike) {
  const Case &c = GetParam();
  const auto order = compareToVersion(c.left, c.right);
  EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.expected);
  EXPECT_EQ(versionIsEqualTo(c.left, c.right), c.expected == 0);
  EXPECT_EQ(versionIsGreaterThan(c.left, c.right), c.expected > 0);
  EXPECT_EQ(versionIsLessThan(c.left, c.right), c.expected < 0);
  EXPECT_EQ(versionIsLessThanOrEqualTo(c.left, c.right), c.expected <= 0);
  EXPECT_EQ(versionIsGreaterThanOrEqualTo(c.left, c.right), c.expected >= 0);
  // The other way round gives the opposite answer.
  const auto reverse = compareToVersion(c.right, c.left);
  EXPECT_EQ(reverse < 0 ? -1 : reverse > 0 ? 1 : 0, -c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, VersionCompareTable,
    ::testing::Values(Case{"1.2", "1.2.0", 0}, Case{"1.10", "1.9", 1}, Case{"2.0", "10.0", -1},
                      Case{"1.2.3", "1.2", 1}, Case{"10.4.11", "10.4.9", 1},
                      Case{"1.2.0.0", "1.2", 0},
                      // Bad input: a part without leading digits counts as 0, an empty part too.
                      Case{"1.a", "1.0", 0}, Case{"1.a", "1.1", -1}, Case{"", "0", 0},
                      Case{"", "0.1", -1}, Case{"1..2", "1.0.2", 0}, Case{"1.2b", "1.2", 0},
                      Case{"1.99999999999999999999", "1.5", 1}));

}  // namespace
}  // namespace vesk
