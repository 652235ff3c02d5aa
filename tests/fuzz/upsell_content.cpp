// The upsell content: never crashes, fetches nothing, and a picture address without a scheme is
// made local to the content file.
#include "FuzzTarget.h"

#include "shell/upsell/UpsellContent.h"

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const QUrl base = QUrl::fromLocalFile(QStringLiteral("/nonexistent/upsell/content.xml"));
  const auto content = UpsellContent::contentFromData(bytes, base);
  if (content && content->imageURL.isValid()) {
    FUZZ_CHECK(!content->imageURL.scheme().isEmpty());
  }
  if (content) {
    (void)content->isComplete();
  }
  return 0;
}
