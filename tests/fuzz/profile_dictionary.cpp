// Profile files: any property list, once read, becomes a profile of a registered class or is
// refused; a profile made from it serialises to a dictionary a property list can hold.
#include "FuzzTarget.h"

#include "destinations/BuiltinDestinations.h"
#include "platform/PropertyList.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerRegistry.h"

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static ProfileLoader loader;
  static ShareHandlerRegistry handlers;
  static const bool registered = registerBuiltinDestinations(loader, handlers).has_value();
  FUZZ_CHECK(registered);
  static ProfileManager manager(loader);
  const auto value = PropertyList::fromData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
  if (!value || value->typeId() != QMetaType::QVariantMap) {
    return 0;
  }
  const auto profile = manager.profileFromDictionary(value->toMap());
  if (profile) {
    FUZZ_CHECK(PropertyList::toData((*profile)->serializeToDictionary(), PlistFormat::Xml).has_value());
  }
  return 0;
}
