/*
 * Tests the share handler registry: registration by exact name with a factory, refusals with typed
 * error kinds, and instantiation that fails for unknown names or for a factory that returns null.
 */
#include <gtest/gtest.h>

#include "ScriptedShareHandler.h"
#include "sharing/ShareHandlerRegistry.h"
#include "support/TableRows.h"

namespace vesk {
namespace {

using test::ScriptedShareHandler;

TEST(ShareHandlerRegistryTest, RefusesDuplicatesAndIncompleteEntriesAndUnknownNames) {
  ShareHandlerRegistry registry;
  // Null steps are enough, because no share or delete runs here.
  auto make = [] { return std::make_unique<ScriptedShareHandler>(nullptr, nullptr); };
  ASSERT_TRUE(registry.registerShareHandler("SampleShareHandler", make));

  const struct {
    const char *name;
    std::expected<void, RegistryError> result;
    RegistryError::Kind kind;
  } refused[] = {
      {"second registration", registry.registerShareHandler("SampleShareHandler", make),
       RegistryError::Kind::Duplicate},
      {"no name", registry.registerShareHandler("", make), RegistryError::Kind::Incomplete},
      {"no factory", registry.registerShareHandler("Other", nullptr),
       RegistryError::Kind::Incomplete},
  };
  test::forEachRow(refused, [&](const auto &c) {
    ASSERT_FALSE(c.result);
    EXPECT_EQ(c.result.error().kind, c.kind);
  });
  EXPECT_EQ(registry.registeredNames(), QStringList{"SampleShareHandler"});

  auto made = registry.instantiateShareHandler("SampleShareHandler");
  ASSERT_TRUE(made);
  EXPECT_NE(dynamic_cast<ScriptedShareHandler *>(made->get()), nullptr);
  // Lookup is exact, so a case change, another name and the empty name are all Unknown.
  test::forEachRow({"sampleShareHandler", "FileShareHandler2", ""}, [&](const char *name) {
    const auto unknown = registry.instantiateShareHandler(name);
    ASSERT_FALSE(unknown) << name;
    EXPECT_EQ(unknown.error().kind, RegistryError::Kind::Unknown);
  });

  // A factory that yields null is accepted at registration; it fails only when called, as kind
  // Failed.
  ASSERT_TRUE(registry.registerShareHandler("Broken", [] { return nullptr; }));
  const auto broken = registry.instantiateShareHandler("Broken");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().kind, RegistryError::Kind::Failed);
}

}  // namespace
}  // namespace vesk
