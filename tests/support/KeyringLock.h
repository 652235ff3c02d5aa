#pragma once

namespace vesk::test {

// Locks every collection of the Secret Service on the session bus, as a keyring stays that nobody
// unlocked at login, through the service's own D-Bus interface (gdbus). With no prompter (no
// display), nothing can unlock it again. False when the service could not be asked or refused.
bool lockKeyring();

}  // namespace vesk::test
