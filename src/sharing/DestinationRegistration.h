#pragma once

#include <expected>
#include <type_traits>

#include "sharing/ProfileLoader.h"
#include "sharing/ShareHandlerRegistry.h"

namespace vesk {

// Registers one destination: its profile class with the loader and, when it has one, its share
// handler under the handler name its profile class gives. A destination whose handler is not built
// yet still registers its profile class, so its profiles and buttons are read and kept.
template <class ProfileType, class HandlerType = void>
std::expected<void, RegistryError> registerDestination(ProfileLoader &profiles,
                                                       ShareHandlerRegistry &handlers) {
  if (auto added = profiles.registerProfileClass<ProfileType>(); !added) return added;
  if constexpr (!std::is_void_v<HandlerType>) {
    return handlers.registerShareHandler<HandlerType>(
        ProfileType::staticProfileClass().shareHandlerName);
  }
  return {};
}

}  // namespace vesk
