#include <gtest/gtest.h>

#include "platform/SharedLibraries.h"
#include "support/TableRows.h"

#include <zlib.h>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace vesk {
namespace {

// A table over two files every system has: zlib, and the C library.
#define VESK_TEST_ZLIB_FUNCTIONS(X) \
  X(LibZ, zlibVersion)              \
  X(LibZ, crc32)                    \
  X(LibC, strlen)

struct ZlibLoadError {
  int code = 7;  // stands for an error's other members, which keep their defaults
  QString text;
};

class ZlibLibrary : public SharedLibraryTable<ZlibLibrary, ZlibLoadError> {
  static Opened start() {
    ++starts;
    return open(sonames());
  }
  VESK_SHARED_LIBRARY_TABLE(ZlibLibrary, "zlib", VESK_TEST_ZLIB_FUNCTIONS)

  enum Library { LibZ, LibC, LibraryCount };
  static std::array<QByteArray, LibraryCount> sonames() { return {"libz.so.1", "libc.so.6"}; }
  static inline std::atomic<int> starts = 0;
};

// A table whose one file is not installed, with the default error type and opening.
#define VESK_TEST_MISSING_FUNCTIONS(X) X(LibMissing, zlibVersion)

class MissingLibrary : public SharedLibraryTable<MissingLibrary> {
  VESK_SHARED_LIBRARY_TABLE(MissingLibrary, "Missing", VESK_TEST_MISSING_FUNCTIONS)

  enum Library { LibMissing, LibraryCount };
  static std::array<QByteArray, LibraryCount> sonames() { return {"libvesk-missing-table.so.0"}; }
};

TEST(SharedLibraryTable, OpensOnceForEveryThreadWithEveryFunctionCallable) {
  std::vector<const ZlibLibrary *> seen(8);
  {
    std::vector<std::jthread> threads;
    for (auto &slot : seen)
      threads.emplace_back([&slot] {
        if (auto loaded = ZlibLibrary::load()) slot = *loaded;
      });
  }
  const auto loaded = ZlibLibrary::load();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().text.toStdString();
  for (const ZlibLibrary *table : seen) EXPECT_EQ(table, *loaded);
  EXPECT_EQ(&ZlibLibrary::loaded(), *loaded);
  EXPECT_EQ(ZlibLibrary::starts.load(), 1);

  // Each member holds its own function, from the file its entry names.
  const ZlibLibrary &z = ZlibLibrary::loaded();
  EXPECT_EQ(z.zlibVersion()[0], ZLIB_VERSION[0]);
  const char check[] = "123456789";
  EXPECT_EQ(z.crc32(0, reinterpret_cast<const Bytef *>(check), 9), 0xCBF43926u);
  EXPECT_EQ(z.strlen(check), 9u);

  // open() makes a new, independent table each time.
  const auto again = ZlibLibrary::open(ZlibLibrary::sonames());
  ASSERT_TRUE(again.has_value()) << again.error().text.toStdString();
  EXPECT_NE(again->get(), *loaded);
  EXPECT_EQ(again->get()->crc32, z.crc32);
}

TEST(SharedLibraryTable, MissingFileOrFunctionIsTheTablesErrorInTheLoadersWords) {
  struct Case {
    std::vector<QByteArray> names;
    const char *inText;  // what the message names
  };
  const Case cases[] = {
      {{"libvesk-missing-z.so.1", "libc.so.6"}, "libvesk-missing-z.so.1"},
      {{"libz.so.1", "libvesk-missing-c.so.6"}, "libvesk-missing-c.so.6"},
      // Loads, but lacks the first function looked up in it.
      {{"libc.so.6", "libc.so.6"}, "undefined symbol: zlibVersion"},
      // Fewer files than the list names.
      {{"libz.so.1"}, "no library 1 to look strlen up in"},
  };
  test::forEachRow(cases, [&](const Case &c) {
    const auto opened = ZlibLibrary::open(c.names);
    ASSERT_FALSE(opened.has_value()) << c.inText;
    EXPECT_TRUE(opened.error().text.startsWith(QStringLiteral("zlib could not be loaded: ")))
        << opened.error().text.toStdString();
    EXPECT_TRUE(opened.error().text.contains(QLatin1String(c.inText)))
        << opened.error().text.toStdString();
    EXPECT_EQ(opened.error().code, 7);
  });
}

TEST(SharedLibraryTableDeathTest, AFailedOpeningIsKeptAndItsTableIsNeverHandedOut) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto first = MissingLibrary::load();
  const auto second = MissingLibrary::load();
  ASSERT_FALSE(first.has_value());
  EXPECT_EQ(first.error().text,
            QStringLiteral("Missing could not be loaded: libvesk-missing-table.so.0: cannot open "
                           "shared object file: No such file or directory"));
  EXPECT_EQ(second.error().text, first.error().text);
  EXPECT_DEATH(MissingLibrary::loaded(),
               "Missing used although it could not be loaded: Missing could not be loaded: "
               "libvesk-missing-table.so.0");
}

}  // namespace
}  // namespace vesk
