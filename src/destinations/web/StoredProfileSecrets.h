#pragma once

#include <expected>
#include <memory>

#include "sharing/PasswordKeeper.h"
#include "sharing/Profile.h"

namespace vesk {

// A profile read from a file that still holds its secrets (a file written by an earlier version)
// has them moved to the keyring; `moved` is the keyring's answer. Once they are there, the profile's
// update handler hears of a change when the event loop runs again, by which time the store reading
// the file has made the profile its own, and rewrites the file from the profile, which no longer
// holds them. A keyring that refused leaves the file as it is until something else rewrites it
// (the next read tries again; after such a rewrite the secret lives in memory only, and a later
// sign-in asks for it); the log names `service`, never the secret. Called where the file is read; the rewrite waits for the GUI
// thread's event loop.
void rewriteStoredProfileWithoutSecrets(const std::shared_ptr<Profile> &profile,
                                        const std::expected<void, KeychainError> &moved,
                                        const char *service);

}  // namespace vesk
