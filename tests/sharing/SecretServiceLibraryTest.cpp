#include <gtest/gtest.h>

#include "sharing/SecretServiceLibrary.h"

#include <thread>
#include <vector>

namespace vesk {
namespace {

TEST(SecretServiceLibrary, LoadsOnceWithEveryFunctionResolved) {
  // Callers on several threads at once all get the one table.
  std::vector<const SecretServiceLibrary *> seen(4);
  {
    std::vector<std::jthread> threads;
    for (auto &slot : seen)
      threads.emplace_back([&slot] {
        if (auto loaded = loadSecretService()) slot = *loaded;
      });
  }
  const auto loaded = loadSecretService();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().text.toStdString();
  for (const SecretServiceLibrary *table : seen) EXPECT_EQ(table, *loaded);
  EXPECT_EQ(&secretService(), *loaded);
#define VESK_EXPECT_RESOLVED(name) EXPECT_NE(secretService().name, nullptr) << #name;
  VESK_SECRET_FUNCTIONS(VESK_EXPECT_RESOLVED)
#undef VESK_EXPECT_RESOLVED
  // The error domains are the ones the headers' macros name.
  EXPECT_EQ(secretService().secret_error_get_quark(), SECRET_ERROR);
  EXPECT_EQ(secretService().g_dbus_error_quark(), G_DBUS_ERROR);
}

TEST(SecretServiceLibrary, MissingLibraryOrFunctionsAreTypedErrors) {
  struct Case {
    QByteArray name;
    const char *inText;  // what the dynamic loader's message names
  };
  const Case cases[] = {
      {"libvesk-missing-secret-1.so.0", "libvesk-missing-secret-1.so.0"},
      {"libz.so.1", "undefined symbol"},  // loads, but lacks the functions looked up in it
  };
  for (const Case &c : cases) {
    const auto opened = SecretServiceLibrary::open(c.name);
    ASSERT_FALSE(opened.has_value()) << c.name.constData();
    EXPECT_TRUE(opened.error().text.startsWith(QStringLiteral("libsecret could not be loaded: ")))
        << opened.error().text.toStdString();
    EXPECT_TRUE(opened.error().text.contains(QLatin1String(c.inText)))
        << opened.error().text.toStdString();
  }
}

}  // namespace
}  // namespace vesk
