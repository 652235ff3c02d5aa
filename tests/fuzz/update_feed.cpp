// The update feed: whatever it reads holds only usable items (a plain version, an HTTPS address, a
// positive length, a 64-byte signature), and the pick is one of them.
#include "FuzzTarget.h"

#include "shell/update/UpdateFeed.h"

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const auto items = UpdateFeed::parse(bytes);
  if (!items) {
    return 0;
  }
  for (const UpdateFeedItem &item : *items) {
    FUZZ_CHECK(!item.version.isEmpty() && !item.version.contains(QLatin1Char('/')) &&
               !item.version.contains(QLatin1String("..")));
    FUZZ_CHECK(item.url.scheme() == QLatin1String("https"));
    FUZZ_CHECK(item.length > 0);
    FUZZ_CHECK(item.signature.size() == 64);
    FUZZ_CHECK(!item.gracePeriodHours || *item.gracePeriodHours >= 0);
  }
  if (const auto newest = UpdateFeed::newestLaterThan(*items, QStringLiteral("1.0"))) {
    FUZZ_CHECK(!newest->version.isEmpty());
  }
  return 0;
}
