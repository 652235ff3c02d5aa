/*
 * Tests NSStringVersion. isLaterVersionThan is driven by a table of version pairs, and
 * majorVersion's parsing of the first part is checked directly.
 */
#include "core/Version.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

struct LaterCase {
  const char *version;
  const char *other;
  bool later;
};

class LaterVersion : public ::testing::TestWithParam<LaterCase> {};

// The table shows that an extra ".0" counts as later, that "1.02" equals "1.2" because parts
// compare as integers, and that a letter after the digits in a part is ignored.
TEST_P(LaterVersion, ComparesPartsAsIntegersFromTheLeft) {
  const LaterCase &c = GetParam();
  EXPECT_EQ(NSStringVersion::isLaterVersionThan(QString::fromLatin1(c.version),
                                                QString::fromLatin1(c.other)),
            c.later)
      << c.version << " vs " << c.other;
}

INSTANTIATE_TEST_SUITE_P(Table, LaterVersion,
                         ::testing::Values(LaterCase{"10.5", "10.4.11", true},
                                           LaterCase{"10.4.11", "10.5", false},
                                           LaterCase{"1.2.0", "1.2", true},
                                           LaterCase{"1.2", "1.2.0", false},
                                           LaterCase{"1.2", "1.2", false},
                                           LaterCase{"1.10", "1.9", true},
                                           LaterCase{"1.9", "1.10", false},
                                           LaterCase{"2", "1.99.99", true},
                                           LaterCase{"1.02", "1.2", false},
                                           LaterCase{"1.2b", "1.2", false},
                                           LaterCase{"1.3b", "1.2", true},
                                           LaterCase{"1.0.1", "", true},
                                           LaterCase{"", "", false}));

// Leading spaces are skipped and only the leading digits of the first part count. A part with no
// digits gives 0, and a number too big for int is clamped to 2147483647.
TEST(NSStringVersion, MajorVersionIsTheFirstPart) {
  EXPECT_EQ(NSStringVersion::majorVersion(QStringLiteral("10.4.11")), 10);
  EXPECT_EQ(NSStringVersion::majorVersion(QStringLiteral("7")), 7);
  EXPECT_EQ(NSStringVersion::majorVersion(QStringLiteral(" 3rc.1")), 3);
  EXPECT_EQ(NSStringVersion::majorVersion(QStringLiteral("beta.2")), 0);
  EXPECT_EQ(NSStringVersion::majorVersion(QString()), 0);
  EXPECT_EQ(NSStringVersion::majorVersion(QStringLiteral("99999999999.1")), 2147483647);
}

}  // namespace
}  // namespace vesk
