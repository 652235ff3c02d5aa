#pragma once

#include <QString>
#include <expected>
#include <optional>

#include "shell/update/UpdateError.h"

namespace vesk {

// Installs a verified update package for the current user: unpacked into a hidden staging folder
// beside the installed versions, moved whole to "$XDG_DATA_HOME/Holvane/Vesk/Versions/<version>",
// then the "current" link beside it is switched to the new version in one rename and the user's
// desktop entry and autostart entry start "current/bin/vesk". Until the link is switched nothing
// the running version uses is touched; any failure removes the staging folder and leaves the
// running version in place. Any thread (the updater calls it on a worker, or at quit).
namespace UpdateInstaller {

// $XDG_DATA_HOME/Holvane/Vesk/Versions
QString versionsDir();
// versionsDir()/current/bin/vesk: what a relaunch starts.
QString currentProgram();
// $XDG_DATA_HOME/applications/vesk.desktop
QString desktopEntryPath();

// The version "current" points at, when it points at one whose program is in place.
std::optional<QString> installedVersion();

// Installs the package (already checked: length and signature) of `version`; returns the installed
// program's path through the "current" link. When "current" already holds this version or a later
// one (another copy installed it meanwhile), nothing is installed and that program is returned: a
// copy older than the installed one never takes "current" back. Launch at login, where the user
// turned it on, is pointed at "current" too.
std::expected<QString, UpdateError> install(const QString &packagePath, const QString &version);

}  // namespace UpdateInstaller
}  // namespace vesk
