#include <gtest/gtest.h>

#include "net/CurlLibrary.h"
#include "net/HttpExchange.h"
#include "support/SharedLibraryChecks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>

namespace vesk {
namespace {

TEST(CurlLibrary, LoadsTheLibraryItIsBuiltAgainst) {
  const auto loaded = CurlLibrary::load();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().text.toStdString();
  // The variadic calls pass their arguments through the typed pointers.
  CURL *handle = libcurl().curl_easy_init();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(libcurl().curl_easy_setopt(handle, CURLOPT_URL, "http://127.0.0.1:9/"), CURLE_OK);
  char *url = nullptr;
  EXPECT_EQ(libcurl().curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &url), CURLE_OK);
  EXPECT_STREQ(url, "http://127.0.0.1:9/");
  libcurl().curl_easy_cleanup(handle);
}

// The path of a loaded shared library that holds none of libcurl's functions.
QString libraryWithoutCurl() {
  void *handle = dlopen("libz.so.1", RTLD_NOW | RTLD_NOLOAD);
  if (!handle) handle = dlopen("libz.so.1", RTLD_NOW);
  link_map *map = nullptr;
  if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) return {};
  return QString::fromLocal8Bit(map->l_name);
}

TEST(CurlLibrary, MissingLibraryOrFunctionsAreTypedErrors) {
  const QString zlib = libraryWithoutCurl();
  ASSERT_FALSE(zlib.isEmpty());
  test::openWithReplacedFiles<CurlLibrary>(
      {
          {CurlLibrary::LibCurl, "libvesk-missing-curl.so.4", "libvesk-missing-curl.so.4"},
          // Loads, but lacks the functions looked up in it.
          {CurlLibrary::LibCurl, zlib.toLocal8Bit(), "curl_"},
      },
      QStringLiteral("libcurl could not be loaded: "));
}

// A broken install (a library under libcurl's soname that is not libcurl) makes a call fail with
// the loader's words, not end the program. Run in a child started with that library first on its
// search path, so the parent's libcurl stays as it is.
TEST(CurlLibraryDeathTest, BrokenLibcurlFailsTheCallInsteadOfTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QTemporaryDir libraries;
  ASSERT_TRUE(QFile::copy(
      libraryWithoutCurl(),
      libraries.filePath(QString::fromLatin1(CurlLibrary::sonames()[CurlLibrary::LibCurl]))));
  const QByteArray searchPath = qgetenv("LD_LIBRARY_PATH");
  qputenv("LD_LIBRARY_PATH", libraries.path().toLocal8Bit());
  EXPECT_EXIT(
      {
        HttpExchange::Request request;
        request.url = "http://127.0.0.1:9/";
        const HttpExchange::Result result = HttpExchange::perform(request);
        const bool failedWithWords =
            result.outcome == HttpExchange::Outcome::Failed &&
            result.failure.startsWith(QStringLiteral("libcurl could not be loaded: "));
        std::_Exit(failedWithWords ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  qputenv("LD_LIBRARY_PATH", searchPath);
}

}  // namespace
}  // namespace vesk
