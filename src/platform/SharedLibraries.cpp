/*
 * Opens the listed libraries with dlopen, holds each handle in a unique_ptr whose deleter calls
 * dlclose, and looks symbols up by library index, turning the loader's dlerror() text into a
 * SharedLibraryError.
 */
#include "platform/SharedLibraries.h"

#include <dlfcn.h>

namespace vesk {
namespace {

std::unexpected<SharedLibraryError> loaderError() {
  // dlerror returns null when no message is pending, hence the fallback text.
  const char *text = dlerror();
  return std::unexpected(
      SharedLibraryError{text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error")});
}

}  // namespace

void SharedLibraries::Close::operator()(void *handle) const { dlclose(handle); }

std::expected<SharedLibraries, SharedLibraryError> SharedLibraries::open(
    std::span<const QByteArray> names) {
  SharedLibraries libraries;
  libraries.mHandles.reserve(names.size());
  for (const QByteArray &name : names) {
    void *handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    // Handles opened before the failing file are closed as `libraries` goes out of scope;
    // RTLD_NODELETE keeps their code mapped.
    if (!handle) return loaderError();
    libraries.mHandles.emplace_back(handle);
  }
  return libraries;
}

std::expected<void *, SharedLibraryError> SharedLibraries::lookUp(std::size_t library,
                                                                  const char *name) const {
  if (library >= mHandles.size())
    return std::unexpected(SharedLibraryError{
        QStringLiteral("no library %1 to look %2 up in").arg(library).arg(QLatin1String(name))});
  dlerror();  // clears an earlier message
  void *address = dlsym(mHandles[library].get(), name);
  if (!address) return loaderError();
  return address;
}

}  // namespace vesk
