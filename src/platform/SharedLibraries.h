#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <vector>

namespace vesk {

// Why a shared library could not be used, in the dynamic loader's words ("libcurl.so.4: cannot
// open shared object file: No such file or directory", "...: undefined symbol: curl_url").
struct SharedLibraryError {
  QString text;
};

// Shared libraries opened with dlopen() on first use instead of being linked, for libraries that
// only some roads need and that would make every start map them and what they pull in. The
// functions called are looked up by name into a table typed by the library's own header.
// Immutable once opened: any thread may look up.
class SharedLibraries {
 public:
  // Opens the files in order (sonames, searched as the dynamic loader searches); the first that
  // cannot be opened is the error. They stay mapped for the program's life (RTLD_NODELETE): a
  // library thread or exit handler never finds its code gone.
  static std::expected<SharedLibraries, SharedLibraryError> open(std::span<const QByteArray> names);

  // Looks `name` up in the `library`-th file into `function`, which has the type the header
  // declares, so calls through it (variadic ones too) are checked as direct calls are.
  template <class Function>
  std::expected<void, SharedLibraryError> resolve(std::size_t library, const char *name,
                                                  Function *&function) const {
    const auto address = lookUp(library, name);
    if (!address) return std::unexpected(address.error());
    function = reinterpret_cast<Function *>(*address);
    return {};
  }

 private:
  std::expected<void *, SharedLibraryError> lookUp(std::size_t library, const char *name) const;

  struct Close {
    void operator()(void *handle) const;
  };
  std::vector<std::unique_ptr<void, Close>> mHandles;
};

// What `Open()` gave on its first call, from whichever thread came first; callers meanwhile wait
// for it, and every later call gives the same value. For a program's one table of a library.
template <auto Open>
const auto &openedOnce() {
  static const auto opened = Open();
  return opened;
}

}  // namespace vesk
