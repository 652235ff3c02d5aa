#pragma once

#include "platform/PlatformLog.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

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

// Why a library's table could not be opened: "<its kName> could not be loaded: <why>". A type of
// its own for each table.
template <class Table>
struct SharedLibraryLoadError {
  QString text;
};

// The program's one table of a library's functions, opened on first use. `Table` derives from it,
// declares its members with VESK_SHARED_LIBRARY_TABLE, and gives
//   enum Library { ..., LibraryCount }      its files, in the order they are opened
//   static std::array<QByteArray, LibraryCount> sonames()   the files the program opens
// and, when the library needs more once opened (a version check, a global set-up, a log line), a
// private `static Opened start()` that does it after open(sonames()). `Error` is the table's typed
// error: an aggregate with a `QString text` whose other members keep their defaults for a missing
// file or function.
template <class Table, class Error = SharedLibraryLoadError<Table>>
class SharedLibraryTable {
 public:
  using Opened = std::expected<std::unique_ptr<const Table>, Error>;

  // "<kName> could not be loaded: <why>".
  static std::unexpected<Error> failure(const QString &why) {
    Error error;
    error.text = QStringLiteral("%1 could not be loaded: %2").arg(QLatin1String(Table::kName), why);
    return std::unexpected(std::move(error));
  }

  // Opens `names` (the table's files, in its Library order) and resolves every function of its
  // list; each call opens a new table (the program uses load(), tests give other names).
  static Opened open(std::span<const QByteArray> names) {
    auto libraries = SharedLibraries::open(names);
    if (!libraries) return failure(libraries.error().text);
    std::unique_ptr<Table> table(new Table());
    std::expected<void, SharedLibraryError> found;
    table->forEachFunction([&](std::size_t library, const char *name, auto *&function) {
      found = libraries->resolve(library, name, function);
      return found.has_value();
    });
    if (!found) return failure(found.error().text);
    static_cast<SharedLibraryTable &>(*table).mLibraries = std::move(*libraries);
    return table;
  }

  // The program's table, opened by Table::start() on the first call from any thread (callers
  // meanwhile wait for it); later calls give the same table or the same error, which went to the
  // error log once. Every road into the library calls it first and turns its error into its own.
  static std::expected<const Table *, Error> load() {
    const Opened &opened = openedOnce();
    if (!opened) return std::unexpected(opened.error());
    return opened->get();
  }

  // The table load() opened. Only for code that runs after load() succeeded (every object of the
  // library exists only then); anything else is a programming error and ends the program.
  static const Table &loaded() {
    const Opened &opened = openedOnce();
    if (!opened)
      qFatal("%s used although it could not be loaded: %s", Table::kName,
             qPrintable(opened.error().text));
    return **opened;
  }

 private:
  // The program's opening, unless the table has its own.
  static Opened start() { return Table::open(Table::sonames()); }

  // Never destroyed: when the X server goes away, Xlib ends the program with exit() from inside a
  // call, whose static destructors run while workers may still be inside the library.
  static const Opened &openedOnce() {
    static const Opened &opened = *new Opened([] {
      Opened table = Table::start();
      if (!table) PlatformLog::report(PlatformLog::Topic::Error, table.error().text);
      return table;
    }());
    return opened;
  }

  SharedLibraries mLibraries;
};

// The members of the table class `Class` (see SharedLibraryTable), named `title` in its errors
// and log, from the list `LIST` of entries X(library, name): one per function, a pointer typed by
// the header's declaration of `name`, looked up in the file `library`. Only the table makes
// itself. What follows the macro is public.
#define VESK_SHARED_LIBRARY_TABLE(Class, title, LIST) \
 private:                                             \
  friend SharedLibraryTable;                          \
  Class() = default;                                  \
  template <class Visit>                              \
  bool forEachFunction(Visit &&visit) {               \
    LIST(VESK_SHARED_LIBRARY_VISIT_)                  \
    return true;                                      \
  }                                                   \
                                                      \
 public:                                              \
  static constexpr char kName[] = title;              \
  LIST(VESK_SHARED_LIBRARY_MEMBER_)
#define VESK_SHARED_LIBRARY_MEMBER_(library, name) decltype(&::name) name = nullptr;
#define VESK_SHARED_LIBRARY_VISIT_(library, name) \
  if (!visit(library, #name, name)) return false;

}  // namespace vesk
