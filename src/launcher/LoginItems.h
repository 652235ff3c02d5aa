#pragma once

#include <QString>
#include <expected>

namespace vesk {

// Launching at login as an XDG autostart entry in Paths::autostartDir(). Our entry carries the
// key X-Vesk-Autostart, and only entries with it are ever changed, found or removed: a user's or
// another program's entry of the same name is left alone. File work only, on any thread: the more
// ball's switch calls it on the GUI thread, the updater's installation on its worker.
namespace LoginItems {

// Why launching at login could not be changed.
struct Error {
  enum class Kind {
    UnsafePath,  // the program's path holds text a desktop entry cannot carry (control characters)
    FileSystem,  // the autostart folder or our entry could not be made, written or removed
  };

  Kind kind = Kind::FileSystem;
  QString text;
};

// Adds or updates (true) or removes (false) our entry for `programPath` (the running program when
// empty). An entry written for a program that has moved since is pointed at the new path, never
// doubled.
std::expected<void, Error> enableBundlePathInLoginItems(bool enable,
                                                        const QString &programPath = {});
std::expected<void, Error> addBundlePathToLoginItems();
std::expected<void, Error> removeBundlePathFromLoginItems();
// Whether our entry exists and is not hidden.
bool bundlePathEnabledInLoginItems();
// Points our entries at `programPath` (an update installed another program), shown or hidden as
// they are: only the Exec line changes. Adds none where there is none.
std::expected<void, Error> pointLoginItemsAt(const QString &programPath);

// `argument` quoted for an Exec= line: plain when it needs no quoting, else in double quotes with
// `"`, `` ` ``, `$` and `\` escaped; then the value-level escapes (`\` doubled, `%` as `%%`). Refused
// for text a desktop entry cannot carry on one line (control characters).
std::expected<QString, Error> quoteExecArgument(const QString &argument);

}  // namespace LoginItems
}  // namespace vesk
