// Binary property lists. The input check must account for every value libplist expands shared
// references into: whatever it passes with small limits, the value read back stays within them.
#include "FuzzTarget.h"
#include "PlistDepth.h"

#include "platform/PlistInputCheck.h"
#include "platform/PropertyList.h"

using namespace vesk;

namespace {

quint64 countValues(const QVariant &value) {
  quint64 count = 1;
  if (value.typeId() == QMetaType::QVariantList) {
    for (const QVariant &child : value.toList()) count += countValues(child);
  } else if (value.typeId() == QMetaType::QVariantMap) {
    const QVariantMap map = value.toMap();
    for (const QVariant &child : map) count += countValues(child) + 1;   // and the key
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // Every input is read as a binary list, so the fuzzer need not find the magic first; saved
  // files keep theirs.
  QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  if (!bytes.startsWith("bplist00")) {
    bytes.prepend("bplist00");
  }
  const auto value = PropertyList::fromData(bytes);
  PlistInputCheck::Limits small;
  small.maxDepth = 6;
  small.maxNodes = 2000;
  small.maxExpandedBytes = 1 << 20;
  if (value && PlistInputCheck::checkBinary(bytes, small)) {
    FUZZ_CHECK(plistDepth(*value) <= small.maxDepth);
    FUZZ_CHECK(countValues(*value) <= small.maxNodes);
  }
  if (value) {
    const auto written = PropertyList::toData(*value, PlistFormat::Binary);
    FUZZ_CHECK(written.has_value());
    FUZZ_CHECK(PropertyList::fromData(*written).has_value());
  }
  return 0;
}
