#pragma once

#include <QString>
#include <expected>

namespace vesk {

// Every folder the program reads or writes, in one place. Each honours the XDG variables, read at
// the moment of the call, so tests can point them at a temporary home.
namespace Paths {

QString preferencesDir();          // $XDG_CONFIG_HOME/vesk (the user's Preferences folder)
QString preferencesFile();         // preferencesDir()/com.holVane.vesk.plist (the user defaults)
QString systemPreferencesDir();    // /etc/vesk (Preferences for all users)
QString applicationSupportDir();   // $XDG_DATA_HOME (the user's Application Support folder)
QString logsDir();                 // $XDG_STATE_HOME/vesk/logs (the user's Logs folder)
QString cachesDir();               // $XDG_CACHE_HOME (the user's Caches folder)
QString temporaryDir();            // $XDG_CACHE_HOME/vesk/tmp, private (0700), not created here
QString autostartDir();            // $XDG_CONFIG_HOME/autostart
QString profilesDir();             // applicationSupportDir()/Holvane/Vesk/Profiles (share profiles
                                   // and buttons), private (0700), not created here
QString sharesInFlightFile();      // applicationSupportDir()/Holvane/Vesk/SharesInFlight.plist
                                   // (the journal of uploads under way), in a private folder
QString framixPreferencesFile();   // $XDG_CONFIG_HOME/framix/com.Holvane.Framix.plist (the editing
                                   // application Framix's own preferences; read only)
QString homeDir();                 // $HOME
// The desktop's own folders as xdg-user-dirs names them ($XDG_CONFIG_HOME/user-dirs.dirs), else
// $HOME/Desktop and $HOME/Pictures; they may not exist.
QString desktopDir();
QString picturesDir();
// Where a capture saved "to the Desktop" goes: desktopDir() when it is a folder, else
// picturesDir() when it is one, else the home folder (a localised or minimal desktop).
QString desktopSaveDir();

// Creates `path` and its missing parents with mode 0700 (0700 is also enforced on the leaf).
std::expected<void, QString> ensurePrivateDir(const QString &path);

// temporaryDir(), created 0700 when missing.
std::expected<QString, QString> ensureTemporaryDir();

}  // namespace Paths
}  // namespace vesk
