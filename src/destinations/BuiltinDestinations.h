#pragma once

#include <expected>

#include "sharing/RegistryError.h"

namespace vesk {

class ProfileLoader;
class ShareHandlerRegistry;

// The one list of every destination this program is built with: registers each destination's
// profile class and share handler, and the default share buttons of a first installation in their
// order. Called once at start-up with empty registries; an error names the registration refused.
std::expected<void, RegistryError> registerBuiltinDestinations(ProfileLoader &profiles,
                                                               ShareHandlerRegistry &handlers);

}  // namespace vesk
