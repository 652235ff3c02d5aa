/*
 * Gives the build-time sonames of the two PulseAudio libraries, in the order of the Library enum.
 */
#include "capturekit/PulseAudioLibrary.h"

namespace vesk {

std::array<QByteArray, PulseAudioLibrary::LibraryCount> PulseAudioLibrary::sonames() {
  return {QByteArrayLiteral(VESK_PULSE_SONAME), QByteArrayLiteral(VESK_PULSE_SIMPLE_SONAME)};
}

}  // namespace vesk
