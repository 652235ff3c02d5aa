/*
 * Builds every folder and file path the program uses from $HOME and the XDG base-directory
 * variables, reading the environment again on each call. The anonymous helpers resolve the four
 * base directories and the entries of user-dirs.dirs, and the public functions append fixed
 * subpaths to them. desktopSaveDir checks its candidate folders on disk. ensurePrivateDir creates
 * a path one component at a time and finishes by setting the leaf to mode 0700.
 */
#include "platform/Paths.h"

#include "platform/FileUtilities.h"
#include "platform/GuardedFileRead.h"

#include <QDir>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace vesk::Paths {

namespace {

QString home() {
  // An empty or unset HOME falls back to Qt's own idea of the home folder.
  const QString value = qEnvironmentVariable("HOME");
  return value.isEmpty() ? QDir::homePath() : value;
}

// An XDG base directory: the variable when it holds an absolute path (relative values are invalid
// by the XDG rules and ignored), else the default beneath $HOME.
QString xdgDir(const char *variable, const QString &fallbackBelowHome) {
  const QString value = qEnvironmentVariable(variable);
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
    return QDir::cleanPath(value);
  }
  return QDir::cleanPath(home() + QLatin1Char('/') + fallbackBelowHome);
}

QString configHome() { return xdgDir("XDG_CONFIG_HOME", QStringLiteral(".config")); }
QString dataHome() { return xdgDir("XDG_DATA_HOME", QStringLiteral(".local/share")); }
QString stateHome() { return xdgDir("XDG_STATE_HOME", QStringLiteral(".local/state")); }
QString cacheHome() { return xdgDir("XDG_CACHE_HOME", QStringLiteral(".cache")); }

QString errnoText(const QString &path) { return FileUtilities::errnoText(path, errno); }

// One folder of user-dirs.dirs (`XDG_DESKTOP_DIR="$HOME/Desktop"`, a shell assignment in the form
// xdg-user-dirs writes), else `fallbackBelowHome`. A relative value is relative to the home folder.
QString userDir(const QByteArray &key, const QString &fallbackBelowHome) {
  QString found;
  // A missing or unreadable file reads as empty, so every key falls through to its fallback; the
  // read is capped at 64 KiB.
  const auto file = GuardedFileRead::read(configHome() + QStringLiteral("/user-dirs.dirs"), 64 * 1024);
  for (const QByteArray &raw : file.value_or(QByteArray()).split('\n')) {
    const QByteArray line = raw.trimmed();
    if (!line.startsWith(key + '=')) continue;
    QString value = QString::fromUtf8(line.mid(key.size() + 1));
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
      value = value.mid(1, value.size() - 2);
    // "$HOME/Desktop" becomes home() followed by "/Desktop", since mid(5) keeps the slash; a bare
    // "Desk" becomes home()/Desk.
    if (value.startsWith(QLatin1String("$HOME")))
      value = home() + value.mid(5);
    else if (!QDir::isAbsolutePath(value))
      value = home() + QLatin1Char('/') + value;
    found = QDir::cleanPath(value);  // the last assignment wins, as in the shell
  }
  return found.isEmpty() ? QDir::cleanPath(home() + QLatin1Char('/') + fallbackBelowHome) : found;
}

bool isFolder(const QString &path) {
  // stat follows symbolic links, so a link to a folder counts as a folder; any stat failure counts
  // as not a folder.
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

QString preferencesDir() { return configHome() + QStringLiteral("/vesk"); }
QString preferencesFile() { return preferencesDir() + QStringLiteral("/com.holVane.vesk.plist"); }
QString systemPreferencesDir() { return QStringLiteral("/etc/vesk"); }
QString applicationSupportDir() { return dataHome(); }
QString logsDir() { return stateHome() + QStringLiteral("/vesk/logs"); }
QString cachesDir() { return cacheHome(); }
QString temporaryDir() { return cacheHome() + QStringLiteral("/vesk/tmp"); }
QString autostartDir() { return configHome() + QStringLiteral("/autostart"); }
QString profilesDir() { return applicationSupportDir() + QStringLiteral("/Holvane/Vesk/Profiles"); }
QString sharesInFlightFile() {
  return applicationSupportDir() + QStringLiteral("/Holvane/Vesk/SharesInFlight.plist");
}
QString framixPreferencesFile() { return configHome() + QStringLiteral("/framix/com.Holvane.Framix.plist"); }
QString homeDir() { return QDir::cleanPath(home()); }
QString desktopDir() { return userDir("XDG_DESKTOP_DIR", QStringLiteral("Desktop")); }
QString picturesDir() { return userDir("XDG_PICTURES_DIR", QStringLiteral("Pictures")); }

QString desktopSaveDir() {
  for (const QString &folder : {desktopDir(), picturesDir()})
    if (isFolder(folder)) return folder;
  return homeDir();
}

std::expected<void, QString> ensurePrivateDir(const QString &path) {
  if (!QDir::isAbsolutePath(path)) {
    return std::unexpected(QStringLiteral("not an absolute path: %1").arg(path));
  }
  const QString clean = QDir::cleanPath(path);
  // "/a//b/../c" cleans to "/a/c" and splits into "a" and "c", so "/a" and then "/a/c" are created
  // in turn; the root itself is never passed to mkdir.
  const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString current;
  for (const QString &part : parts) {
    current += QLatin1Char('/') + part;
    const QByteArray native = QFile::encodeName(current);
    // Only folders made here get 0700 from mkdir, still narrowed by the umask; folders that
    // already existed keep their mode.
    if (::mkdir(native.constData(), 0700) == 0) {
      continue;
    }
    if (errno != EEXIST) {
      return std::unexpected(errnoText(current));
    }
    // EEXIST alone does not mean a folder: a file, or a link to a file, of that name is refused.
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
      return std::unexpected(errnoText(current));
    }
    if (!S_ISDIR(info.st_mode)) {
      return std::unexpected(QStringLiteral("%1: exists and is not a folder").arg(current));
    }
  }
  // Sets exactly 0700 on the leaf whether it was just made or already existed, restoring any bits
  // the umask removed.
  if (::chmod(QFile::encodeName(clean).constData(), 0700) != 0) {
    return std::unexpected(errnoText(clean));
  }
  return {};
}

std::expected<QString, QString> ensureTemporaryDir() {
  const QString dir = temporaryDir();
  if (auto made = ensurePrivateDir(dir); !made) {
    return std::unexpected(made.error());
  }
  return dir;
}

}  // namespace vesk::Paths
