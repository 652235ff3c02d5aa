// The marketing manifest: a valid one names only plain files beside it, as many as its links.
#include "FuzzTarget.h"

#include "shell/marketing/MarketingManifest.h"

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const auto manifest = MarketingManifest::fromData(bytes);
  if (!manifest) {
    return 0;
  }
  FUZZ_CHECK(manifest->imageFilenames.size() == manifest->learnMoreURLs.size());
  for (const QString &name : manifest->imageFilenames) {
    FUZZ_CHECK(MarketingManifest::isPlainImageName(name));
    FUZZ_CHECK(!name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.')));
  }
  return 0;
}
