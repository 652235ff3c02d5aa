/*
 * Installs an update as a version folder beside earlier ones and switches a "current" symlink to
 * it. install skips the work when the installed version is equal or newer. Otherwise it unpacks
 * into a staging folder inside versionsDir, checks for bin/vesk, moves the folder to its version
 * name with placeVersion, and only then switches the link with switchCurrent. The desktop and
 * login entries come last, and their failures are only logged. installedVersion reads the link
 * back, so a later call sees what this one installed.
 */
#include "shell/update/UpdateInstaller.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include "core/VersionCompare.h"
#include "launcher/LoginItems.h"
#include "log/HVLog.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "shell/update/PackageUnpacker.h"
#include "shell/update/UpdateFeed.h"

namespace vesk::UpdateInstaller {

namespace {

const QString kCurrent = QStringLiteral("current");

QString desktopEntryText() {
  // Exec names the program through the "current" link, so the entry stays valid after later
  // switches without being rewritten.
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Vesk\n"
             "GenericName=Screen Capture\n"
             "Comment=Capture your screen and share it\n"
             "Exec=\"%1\"\n"
             "Icon=vesk\n"
             "Terminal=false\n"
             "Categories=Graphics;Utility;\n"
             "StartupNotify=false\n")
      .arg(currentProgram());
}

// Points the "current" link at `version` (a name beside it) in one rename, so a start at any moment
// finds either the old version or the new one.
std::expected<void, UpdateError> switchCurrent(const QString &version) {
  const QString link = QDir(versionsDir()).filePath(kCurrent);
  // The temporary link sits in the same folder under a random name, so the rename stays on one
  // file system and replaces "current" in one step.
  const QString temporary =
      QDir(versionsDir())
          .filePath(QStringLiteral(".current-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
  // The target is the bare version name, a relative link resolved beside "current" itself.
  if (::symlink(QFile::encodeName(version).constData(), QFile::encodeName(temporary).constData()) !=
      0) {
    return std::unexpected(UpdateError{
        UpdateError::Kind::FileSystem,
        QStringLiteral("cannot make the link %1: %2").arg(temporary, qt_error_string(errno))});
  }
  // rename replaces an existing "current"; if it fails, the temporary link is removed so no stray
  // name is left behind.
  if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(link).constData()) !=
      0) {
    const QString why = qt_error_string(errno);
    ::unlink(QFile::encodeName(temporary).constData());
    return std::unexpected(UpdateError{UpdateError::Kind::FileSystem,
                                       QStringLiteral("cannot switch %1: %2").arg(link, why)});
  }
  return {};
}

// Moves the staged folder to its version's name; an earlier copy of that version is moved aside
// first and removed after.
std::expected<void, UpdateError> placeVersion(const QString &staged, const QString &target) {
  QString aside;
  // isSymLink is checked too because exists() follows links and is false for a dangling one, whose
  // name would still be in the way.
  if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
    aside = target + QStringLiteral(".old-") + QUuid::createUuid().toString(QUuid::Id128);
    if (::rename(QFile::encodeName(target).constData(), QFile::encodeName(aside).constData()) !=
        0) {
      return std::unexpected(UpdateError{
          UpdateError::Kind::FileSystem,
          QStringLiteral("cannot move %1 aside: %2").arg(target, qt_error_string(errno))});
    }
  }
  if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0) {
    const QString why = qt_error_string(errno);
    // The old copy is put back under its name so the earlier state stands.
    if (!aside.isEmpty())
      ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(target).constData());
    return std::unexpected(
        UpdateError{UpdateError::Kind::FileSystem,
                    QStringLiteral("cannot move the new version in place: %1").arg(why)});
  }
  // Removal of the old copy happens only after the new one is in place, and its outcome is not
  // checked.
  if (!aside.isEmpty()) QDir(aside).removeRecursively();
  return {};
}

}  // namespace

QString versionsDir() {
  return Paths::applicationSupportDir() + QStringLiteral("/Holvane/Vesk/Versions");
}

QString currentProgram() { return versionsDir() + QStringLiteral("/current/bin/vesk"); }

QString desktopEntryPath() {
  return Paths::applicationSupportDir() + QStringLiteral("/applications/vesk.desktop");
}

std::optional<QString> installedVersion() {
  // Empty when "current" is not a link; for a target ending in "/Versions/1.2", fileName gives
  // "1.2".
  const QString target = QFileInfo(QDir(versionsDir()).filePath(kCurrent)).symLinkTarget();
  const QString version = QFileInfo(target).fileName();
  // The program must also be executable, so a link to a folder without a working program counts as
  // no installed version.
  if (target.isEmpty() || !UpdateFeed::isPlainVersion(version) ||
      !QFileInfo(currentProgram()).isExecutable()) {
    return std::nullopt;
  }
  return version;
}

std::expected<QString, UpdateError> install(const QString &packagePath, const QString &version) {
  // For example, with 1.3 installed and 1.2 offered, nothing is touched and the current program is
  // returned.
  if (const auto installed = installedVersion();
      installed && HVNVersionCompareCategory::versionIsGreaterThanOrEqualTo(*installed, version)) {
    HVLogWithPrefix(LogCategory::Normal, "Updater: %s is installed already; %s not installed",
                    qPrintable(*installed), qPrintable(version));
    return currentProgram();
  }
  if (!QDir().mkpath(versionsDir())) {
    return std::unexpected(UpdateError{UpdateError::Kind::FileSystem,
                                       QStringLiteral("cannot create %1").arg(versionsDir())});
  }
  // Staging inside versionsDir keeps the later rename on one file system; the leading dot keeps
  // the folder hidden, and on any early return it is removed.
  QTemporaryDir staging(QDir(versionsDir()).filePath(QStringLiteral(".staging-XXXXXX")));
  if (!staging.isValid()) {
    return std::unexpected(UpdateError{
        UpdateError::Kind::FileSystem,
        QStringLiteral("cannot create a staging folder: %1").arg(staging.errorString())});
  }
  // The package for version 1.2 must hold everything under "vesk-1.2/", which the unpacker strips.
  if (auto unpacked =
          PackageUnpacker::unpack(packagePath, QStringLiteral("vesk-") + version, staging.path());
      !unpacked) {
    return std::unexpected(unpacked.error());
  }
  const QFileInfo program(staging.filePath(QStringLiteral("bin/vesk")));
  // A link or a non-executable file counts as no program, and the staging folder is dropped.
  if (!program.isFile() || program.isSymLink() || !program.isExecutable()) {
    return std::unexpected(UpdateError{UpdateError::Kind::BadPackage,
                                       QStringLiteral("the package holds no program bin/vesk")});
  }
  // The staging folder was private; the installed version is the user's like any program.
  ::chmod(QFile::encodeName(staging.path()).constData(), 0755);
  const QString target = QDir(versionsDir()).filePath(version);
  if (auto placed = placeVersion(staging.path(), target); !placed) {
    return std::unexpected(placed.error());
  }
  // The folder now lives at `target`; turning auto-remove off keeps the destructor from acting on
  // the old staging path.
  staging.setAutoRemove(false);
  if (auto switched = switchCurrent(version); !switched) {
    return std::unexpected(switched.error());
  }
  // The version is already current at this point, so failures from here on are only logged and the
  // program path is still returned.
  if (!QDir().mkpath(QFileInfo(desktopEntryPath()).path())) {
    HVLogWithPrefix(LogCategory::Error, "Updater: cannot create the folder of %s",
                    qPrintable(desktopEntryPath()));
  } else if (auto written =
                 AtomicFile::write(desktopEntryPath(), desktopEntryText().toUtf8(), 0644);
             !written) {
    // The new version is in place; only the menu entry still starts what it started before.
    HVLogWithPrefix(LogCategory::Error, "Updater: desktop entry not written: %s",
                    qPrintable(written.error()));
  }
  // Else login would start the version this one replaces, which offers this update again.
  if (auto pointed = LoginItems::pointLoginItemsAt(currentProgram()); !pointed) {
    // A failure here leaves login as the user set it before; install still succeeds.
    HVLogWithPrefix(LogCategory::Error, "Updater: autostart entry not changed: %s",
                    qPrintable(pointed.error().text));
  }
  return currentProgram();
}

}  // namespace vesk::UpdateInstaller
