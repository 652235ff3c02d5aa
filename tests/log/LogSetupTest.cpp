/*
 * Tests LogSetup's three entry points. startupMask turns three startup switches into a flag word,
 * registerLogTypes fills a LogManager with ten log types in a fixed order, and configure applies
 * both to the process-wide gLogFlags and to the shared manager. The configure test saves gLogFlags
 * first and restores it at the end, since the value is global to the process.
 */
#include "log/HVLog.h"
#include "log/LogManager.h"
#include "log/LogSetup.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// One row of the truth table. The expected words add up the bits from the registered types: error,
// normal, beta, UI, REST, pref, history and sharing give 0x1D01000B in every row. bin adds
// OrvaneBinLog's 0x2000000, giving 0x1F01000B, and verbose adds verboseLog's 0x4, turning the low
// B into F.
struct MaskCase {
  bool bin;
  bool ui;
  bool verbose;
  std::uint32_t expected;
};

class StartupMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(StartupMask, FollowsTheThreeSwitches) {
  const MaskCase &c = GetParam();
  EXPECT_EQ(LogSetup::startupMask({.bin = c.bin, .ui = c.ui, .verbose = c.verbose}), c.expected);
}

// The user-interface switch never matters: sharing, UI and REST are always on.
INSTANTIATE_TEST_SUITE_P(AllCombinations, StartupMask,
                         ::testing::Values(MaskCase{false, false, false, 0x1D01000B},
                                           MaskCase{false, false, true, 0x1D01000F},
                                           MaskCase{false, true, false, 0x1D01000B},
                                           MaskCase{false, true, true, 0x1D01000F},
                                           MaskCase{true, false, false, 0x1F01000B},
                                           MaskCase{true, false, true, 0x1F01000F},
                                           MaskCase{true, true, false, 0x1F01000B},
                                           MaskCase{true, true, true, 0x1F01000F}));

// Types are compared index by index, so a change in registration order fails even when the same
// ten types are present. The first five expect an empty file name.
TEST(LogSetup, RegistersTheTenTypesInTheirOrder) {
  LogManager manager;
  LogSetup::registerLogTypes(manager);
  const struct {
    std::uint32_t bit;
    const char *id;
    char letter;
    const char *file;
  } expected[] = {{0x1, "errorLog", 'E', ""},
                  {0x2, "normalLog", 'N', ""},
                  {0x4, "verboseLog", 'V', ""},
                  {0x8, "betaLog", 'B', ""},
                  {0x1000000, "OrvaneUILog", 'U', ""},
                  {0x2000000, "OrvaneBinLog", 'C', "OrvaneBin"},
                  {0x10000, "RESTCallLog", 'R', "VeskRESTCall"},
                  {0x4000000, "VeskPrefLog", 'P', "VeskPrefLog"},
                  {0x8000000, "VeskHistoryLog", 'H', "VeskHistoryLog"},
                  {0x10000000, "VeskSharingLog", 'S', "VeskSharingLog"}};
  const QList<LogManager::LogType> types = manager.logTypes();
  ASSERT_EQ(types.size(), std::size(expected));
  for (qsizetype i = 0; i < types.size(); ++i) {
    EXPECT_EQ(types[i].bit, expected[i].bit) << i;
    EXPECT_EQ(types[i].typeId, QLatin1String(expected[i].id)) << i;
    EXPECT_EQ(types[i].letter, expected[i].letter) << i;
    EXPECT_EQ(types[i].fileName, QLatin1String(expected[i].file)) << i;
  }
}

TEST(LogSetup, ConfigureSetsTheMaskAndTheDefaultLog) {
  // The flags are saved because configure overwrites the global word that every later test in the
  // process reads.
  const std::uint32_t saved = gLogFlags.load();
  // The default name is set to something else first, so the later check shows that configure sets
  // "Vesk" itself rather than finding it already set.
  LogManager::sharedManager().setDefaultLogName(QStringLiteral("Other"));
  LogSetup::configure({.bin = true, .ui = false, .verbose = false});
  EXPECT_EQ(gLogFlags.load(), 0x1F01000Bu);
  EXPECT_EQ(LogManager::sharedManager().defaultLogName(), u"Vesk");
  EXPECT_EQ(LogManager::sharedManager().logTypes().size(), 10);
  // The saved flags are restored, so the mask configure chose does not carry over into other
  // tests.
  gLogFlags.store(saved);
}

}  // namespace
}  // namespace vesk
