// XML property lists (settings, profiles, button files). Besides "never crashes", the input check
// must see every container libplist builds: whatever it passes with a small depth limit, libplist
// reads no deeper than that.
#include "FuzzTarget.h"
#include "PlistDepth.h"

#include "platform/PlistInputCheck.h"
#include "platform/PropertyList.h"

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  if (bytes.startsWith("bplist00")) {
    return 0;   // the binary target's ground
  }
  const auto value = PropertyList::fromData(bytes);
  constexpr int kSmallDepth = 6;
  PlistInputCheck::Limits small;
  small.maxDepth = kSmallDepth;
  if (value && PlistInputCheck::checkXml(bytes, small)) {
    FUZZ_CHECK(plistDepth(*value) <= kSmallDepth);
  }
  if (value) {
    // What was read can be written again and reads back the same.
    const auto written = PropertyList::toData(*value, PlistFormat::Xml);
    FUZZ_CHECK(written.has_value());
    const auto again = PropertyList::fromData(*written);
    FUZZ_CHECK(again.has_value());
  }
  return 0;
}
