// The video service's replies: an entry read from any bytes has an identifier and a self link, its
// video id (when there is one) is safe in links and markup, and the plain-text reader never fails.
#include "FuzzTarget.h"

#include <QRegularExpression>

#include "destinations/youtube/YoutubeAtom.h"

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  (void)YoutubeAtom::isFeed(bytes);
  (void)YoutubeAtom::lineValue(bytes, "Error");
  const auto entry = YoutubeAtom::readEntry(bytes);
  if (!entry) {
    FUZZ_CHECK(!entry.error().text.isEmpty());
    return 0;
  }
  FUZZ_CHECK(!entry->identifier.isEmpty() && !entry->selfLink.isEmpty());
  static const QRegularExpression kSafe(QStringLiteral("^[A-Za-z0-9_-]*$"));
  const QString id = YoutubeAtom::videoId(entry->identifier);
  FUZZ_CHECK(kSafe.match(id).hasMatch());
  return 0;
}
