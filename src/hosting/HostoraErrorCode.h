#pragma once

#include <array>

namespace vesk {

// The hosting service's own error codes that the program acts on or has words for.
namespace HostoraErrorCode {
inline constexpr int kOldClient = 2;  // this version of the program may no longer use the service
inline constexpr int kSignInRefused = 10;  // e-mail address or password not accepted
inline constexpr int kEmailInUse = 13;
inline constexpr int kInvalidEmail = 14;
inline constexpr int kDisplayNameInUse = 15;
inline constexpr int kInvalidDisplayName = 16;
inline constexpr int kMediaSetNotFound = 19;
inline constexpr int kStorageLimitReached = 26;
inline constexpr int kAccountExpired = 28;
inline constexpr int kPasswordTooWeak = 40;
// The codes that end an upload at its first failed chunk, where sending again would be refused
// again: 23 and 24 (refusals the service describes no further), storage full, account expired.
inline constexpr std::array kUploadRefused{23, 24, kStorageLimitReached, kAccountExpired};
}  // namespace HostoraErrorCode

}  // namespace vesk
