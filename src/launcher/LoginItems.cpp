/*
 * Manages the program's XDG autostart entry. Only desktop files in the autostart folder that carry
 * the marker line are recognised. ourEntries lists them in name order. Enabling rewrites the first
 * in place, or creates a uniquely named file, and then removes the other marked files; disabling
 * removes them all. pointLoginItemsAt swaps only Exec lines, and the enabled check looks for any
 * marked entry that is not hidden. Every read is capped at kMaxEntryBytes.
 */
#include "launcher/LoginItems.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/AtomicFile.h"
#include "platform/GuardedFileRead.h"
#include "platform/PathUtilities.h"
#include "platform/Paths.h"

namespace vesk::LoginItems {

namespace {

// Must match a whole line after trimming. A marker inside a comment, or with spaces around "=",
// does not count.
constexpr const char *kMarkerLine = "X-Vesk-Autostart=true";
// Desktop entries are a few lines; a larger file is not ours.
constexpr qint64 kMaxEntryBytes = 64 * 1024;

// Our entries in the autostart folder: desktop files that carry our marker.
QStringList ourEntries() {
  QStringList entries;
  const QDir folder(Paths::autostartDir());
  // Sorted by name, so the same entry comes first on every call, and that entry is the one kept on
  // enable.
  for (const QFileInfo &info : folder.entryInfoList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
    if (info.isSymLink()) {
      continue;   // never follow a link out of the folder
    }
    const auto data = GuardedFileRead::read(info.filePath(), kMaxEntryBytes);
    // Unreadable or oversized files are skipped, so they are never changed or removed.
    if (!data) {
      continue;
    }
    const QList<QByteArray> lines = data->split('\n');
    for (const QByteArray &line : lines) {
      if (line.trimmed() == kMarkerLine) {
        entries.push_back(info.filePath());
        break;
      }
    }
  }
  return entries;
}

bool isHidden(const QString &path) {
  const auto data = GuardedFileRead::read(path, kMaxEntryBytes);
  if (!data) {
    // An unreadable entry counts as hidden, so it never makes launching at login report enabled.
    return true;
  }
  for (const QByteArray &line : data->split('\n')) {
    const QByteArray trimmed = line.trimmed();
    // Only these exact lines hide an entry; a line such as "Hidden=false" leaves it shown.
    if (trimmed == "Hidden=true" || trimmed == "X-GNOME-Autostart-enabled=false") {
      return true;
    }
  }
  return false;
}

}  // namespace

std::expected<QString, Error> quoteExecArgument(const QString &argument) {
  for (const QChar c : argument) {
    // Control characters and DEL are refused before any quoting, because an Exec value must stay
    // on one line.
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
      return std::unexpected(
          Error{Error::Kind::UnsafePath,
                QStringLiteral("The path %1 holds a control character").arg(argument)});
    }
  }
  static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
  // An empty argument is quoted, so it yields "" rather than nothing.
  bool needsQuotes = argument.isEmpty();
  for (const QChar c : argument) {
    needsQuotes = needsQuotes || reserved.contains(c);
  }
  QString quoted;
  if (needsQuotes) {
    quoted += u'"';
    for (const QChar c : argument) {
      // Inside double quotes only these four characters keep a special meaning, so only they get a
      // backslash.
      if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
        quoted += u'\\';
      }
      quoted += c;
    }
    quoted += u'"';
  } else {
    quoted = argument;
  }
  // The value-level rules of a desktop entry, applied after the quoting.
  quoted.replace(u'\\', QStringLiteral("\\\\"));
  quoted.replace(u'%', QStringLiteral("%%"));
  return quoted;
}

std::expected<void, Error> enableBundlePathInLoginItems(bool enable, const QString &programPath) {
  const QStringList existing = ourEntries();
  if (!enable) {
    for (const QString &path : existing) {
      // Stops at the first failure; entries removed before it stay removed.
      if (!QFile::remove(path)) {
        return std::unexpected(
            Error{Error::Kind::FileSystem, QStringLiteral("Could not remove %1").arg(path)});
      }
    }
    return {};
  }
  // An empty path means the running executable.
  const QString program = programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath;
  const auto exec = quoteExecArgument(program);
  if (!exec) {
    return std::unexpected(exec.error());
  }
  const QString folder = Paths::autostartDir();
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(folder)) {
    return std::unexpected(
        Error{Error::Kind::FileSystem, QStringLiteral("Could not create %1").arg(folder)});
  }
  // Our entry is rewritten in place (the program may have moved); another program's file of the
  // same name is never written over.
  const QString target = !existing.isEmpty()
                             ? existing.front()
                             : folder + u'/' + PathUtilities::generateUniqueNameInFolder(folder, "vesk", "desktop");
  // The whole file is replaced and written with no Hidden line, so enabling also shows again an
  // entry that had been hidden.
  const QByteArray contents = QByteArrayLiteral("[Desktop Entry]\n"
                                                "Type=Application\n"
                                                "Name=Vesk\n"
                                                "Comment=Capture your screen and share it\n") +
                              "Exec=" + exec->toUtf8() + "\n" +
                              QByteArrayLiteral("Icon=vesk\n"
                                                "Terminal=false\n"
                                                "X-GNOME-Autostart-enabled=true\n") +
                              kMarkerLine + "\n";
  if (auto written = AtomicFile::write(target, contents, 0644); !written) {
    return std::unexpected(Error{Error::Kind::FileSystem, written.error()});
  }
  // Duplicates are removed only after the write succeeds, and failures to remove them are ignored.
  for (const QString &duplicate : existing.mid(1)) {
    QFile::remove(duplicate);
  }
  return {};
}

std::expected<void, Error> addBundlePathToLoginItems() {
  return enableBundlePathInLoginItems(true);
}

std::expected<void, Error> removeBundlePathFromLoginItems() {
  return enableBundlePathInLoginItems(false);
}

std::expected<void, Error> pointLoginItemsAt(const QString &programPath) {
  const auto exec = quoteExecArgument(programPath);
  if (!exec) {
    return std::unexpected(exec.error());
  }
  const QByteArray execLine = "Exec=" + exec->toUtf8();
  for (const QString &path : ourEntries()) {
    const auto data = GuardedFileRead::read(path, kMaxEntryBytes);
    if (!data) {
      // An entry that has become unreadable since ourEntries listed it stops the loop. Entries
      // already rewritten keep their new Exec line.
      return std::unexpected(Error{Error::Kind::FileSystem, data.error().text});
    }
    QList<QByteArray> lines = data->split('\n');
    for (QByteArray &line : lines) {
      // Every Exec line is replaced, indentation dropped. Other lines, including Hidden, stay as
      // they were.
      if (line.trimmed().startsWith("Exec=")) line = execLine;
    }
    const QByteArray contents = lines.join('\n');
    // Splitting and joining keep the file's bytes, including a trailing newline, so an unchanged
    // entry is not rewritten.
    if (contents == *data) {
      continue;
    }
    if (auto written = AtomicFile::write(path, contents, 0644); !written) {
      return std::unexpected(Error{Error::Kind::FileSystem, written.error()});
    }
  }
  return {};
}

bool bundlePathEnabledInLoginItems() {
  for (const QString &path : ourEntries()) {
    // Enabled if any marked entry is shown, even when another marked entry is hidden.
    if (!isHidden(path)) {
      return true;
    }
  }
  return false;
}

}  // namespace vesk::LoginItems
