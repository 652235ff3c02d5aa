// Keyed archives (the share buttons' file): any object graph, in XML or binary, decodes or gives an
// error, and what decodes can be archived again.
#include "FuzzTarget.h"

#include "platform/KeyedArchive.h"

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  for (const char *rootKey : {"root", "ButtonConfiguration"}) {
    const auto decoded = KeyedArchive::fromData(bytes, QString::fromLatin1(rootKey));
    if (decoded) {
      (void)KeyedArchive::toData(*decoded, PlistFormat::Xml, QString::fromLatin1(rootKey));
    }
  }
  return 0;
}
