#pragma once

namespace vesk::test {

// Runs the current test again in a child (ChildProcess.h) on a private session bus with a
// gnome-keyring of its own (with-keyring), and no display a prompter could open on, so a keyring
// the child locks stays locked. The child's exit code: 0 when the test passed there.
int runCurrentTestOnPrivateKeyring();

// Locks every collection of the Secret Service on the session bus, as a keyring stays that nobody
// unlocked at login, through the service's own D-Bus interface (gdbus). With no prompter (no
// display), nothing can unlock it again. False when the service could not be asked or refused.
bool lockKeyring();

}  // namespace vesk::test
