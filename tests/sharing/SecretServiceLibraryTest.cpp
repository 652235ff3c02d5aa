#include <gtest/gtest.h>

#include "sharing/SecretServiceLibrary.h"
#include "support/SharedLibraryChecks.h"

namespace vesk {
namespace {

TEST(SecretServiceLibrary, LoadsTheLibraryItIsBuiltAgainst) {
  const auto loaded = SecretServiceLibrary::load();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().text.toStdString();
  // The error domains are the ones the headers' macros name.
  EXPECT_EQ(secretService().secret_error_get_quark(), SECRET_ERROR);
  EXPECT_EQ(secretService().g_dbus_error_quark(), G_DBUS_ERROR);
}

TEST(SecretServiceLibrary, MissingLibraryOrFunctionsAreTypedErrors) {
  test::openWithReplacedFiles<SecretServiceLibrary>(
      {
          {SecretServiceLibrary::LibSecret, "libvesk-missing-secret-1.so.0",
           "libvesk-missing-secret-1.so.0"},
          // Loads, but lacks the functions looked up in it.
          {SecretServiceLibrary::LibSecret, "libz.so.1", "undefined symbol"},
      },
      QStringLiteral("libsecret could not be loaded: "));
}

}  // namespace
}  // namespace vesk
