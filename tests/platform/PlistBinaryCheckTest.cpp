// The binary property-list check against what libplist builds from the same bytes: nesting is
// counted along every reference, also through objects shared by several containers.
#include "platform/PlistInputCheck.h"
#include "platform/PropertyList.h"
#include "support/TableRows.h"

#include <QVariant>
#include <gtest/gtest.h>

#include <vector>

namespace vesk {
namespace {

QByteArray bigEndian(quint64 value, int bytes) {
  QByteArray out;
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out += char(value >> shift);
  return out;
}

// A binary list of arrays only (fewer than 15 references each): array i holds references to the
// arrays listed at i; array 0 is the top. Offsets and references take 4 bytes.
QByteArray arrays(const std::vector<std::vector<int>> &children) {
  QByteArray data = "bplist00";
  std::vector<int> offsets;
  for (const auto &refs : children) {
    offsets.push_back(int(data.size()));
    data += char(0xA0 | int(refs.size()));
    for (const int ref : refs) data += bigEndian(quint64(ref), 4);
  }
  const auto table = quint64(data.size());
  for (const int offset : offsets) data += bigEndian(quint64(offset), 4);
  data += QByteArray(6, '\0') + char(4) + char(4);
  data += bigEndian(children.size(), 8) + bigEndian(0, 8) + bigEndian(table, 8);
  return data;
}

// How deep a value read back nests: 0 for a scalar, 1 for an empty array.
int depthOf(const QVariant &value) {
  int deepest = 0;
  for (const QVariant &child : value.toList()) deepest = std::max(deepest, depthOf(child));
  return value.typeId() == QMetaType::QVariantList ? deepest + 1 : 0;
}

TEST(PlistBinaryCheck, NestingCountsAlongEveryReferenceToASharedObject) {
  // With a limit of 3, the check must refuse every list libplist reads four deep and pass the ones
  // it reads three deep, whichever reference to a shared array the walk meets first.
  const struct {
    const char *name;
    std::vector<std::vector<int>> children;
  } cases[] = {
      {"a plain chain", {{1}, {2}, {3}, {}}},
      {"a chain within the limit", {{1}, {2}, {}}},
      // Array 1 is met first right below the top, then again below array 2.
      {"shared, met shallow first", {{1, 2}, {3}, {1}, {}}},
      {"shared, met deep first", {{2, 1}, {3}, {1}, {}}},
      {"shared leaf within the limit", {{1, 2}, {3}, {3}, {}}},
      {"shared twice over", {{1, 4}, {2}, {}, {}, {5}, {1}}},
      {"shared within the limit both ways", {{1, 2}, {}, {1}}},
  };
  PlistInputCheck::Limits limits;
  limits.maxDepth = 3;
  test::forEachRow(cases, [&](const auto &c) {
    const QByteArray data = arrays(c.children);
    const auto read = PropertyList::fromData(data);
    ASSERT_TRUE(read.has_value()) << qPrintable(read.error());
    const int depth = depthOf(*read);
    const auto checked = PlistInputCheck::checkBinary(data, limits);
    EXPECT_EQ(checked.has_value(), depth <= limits.maxDepth)
        << "libplist read " << depth << " deep";
    if (!checked) {
      EXPECT_EQ(checked.error(), "property list nested too deeply");
    }
  });
}

// At the program's own limit (512) the check refuses a list nested too deeply through a shared
// array before libplist builds it, rather than the conversion afterwards: 300 arrays met first
// right below the top, then again at the end of a second chain of 300.
TEST(PlistBinaryCheck, ASharedChainReachedDeepIsRefusedBeforeLibplistReadsIt) {
  std::vector<std::vector<int>> children{{1, 301}};
  for (int i = 1; i <= 300; ++i)
    children.push_back(i < 300 ? std::vector{i + 1} : std::vector<int>{});
  for (int i = 301; i <= 600; ++i) children.push_back({i < 600 ? i + 1 : 1});
  const auto read = PropertyList::fromData(arrays(children));
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), "property list nested too deeply");
  // The shared chain alone is within the limit.
  children[0] = {1};
  EXPECT_TRUE(PropertyList::fromData(arrays(children)).has_value());
}

}  // namespace
}  // namespace vesk
