// History thumbnails (".tmb", ".stm"): any bytes decode to a picture or to nothing, and a picture
// always shrinks to fit the history window's cells.
#include "FuzzTarget.h"

#include <QImage>

#include "history/BinItem.h"

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QImage picture =
      BinItem::thumbnailFromData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
  if (picture.isNull()) {
    return 0;
  }
  const QImage small = BinItem::memoryThumbnailFor(picture);
  FUZZ_CHECK(!small.isNull());
  FUZZ_CHECK(small.width() <= int(BinItem::kSmallThumbnailWidth));
  FUZZ_CHECK(small.height() <= int(BinItem::kSmallThumbnailHeight));
  return 0;
}
