/*
 * Names libsecret's soname, fixed at build time, for opening.
 */
#include "sharing/SecretServiceLibrary.h"

namespace vesk {

std::array<QByteArray, SecretServiceLibrary::LibraryCount> SecretServiceLibrary::sonames() {
  return {QByteArrayLiteral(VESK_SECRET_SONAME)};
}

}  // namespace vesk
