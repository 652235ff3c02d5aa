#pragma once

namespace vesk {

class UserDefaults;

// What the hosting destination needs at start-up: the reachability check asks for the host of the
// service endpoint the settings name (another deployment of the service, or a test's), not the
// public one.
void installHostoraDestination(const UserDefaults &defaults);

}  // namespace vesk
