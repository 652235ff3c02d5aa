#include "shell/DesktopEntryLauncher.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <optional>

#include "platform/GuardedFileRead.h"

namespace vesk {

namespace {

// An entry file is small; anything larger is not one.
constexpr qint64 kMaxEntryBytes = 64 * 1024;

std::unexpected<OpenWithError> badEntry(const QString &text) {
  return std::unexpected(OpenWithError{OpenWithError::Kind::BadEntry, text});
}

// The value of `key` in the [Desktop Entry] group, with the value escapes (\s \n \t \r \\) undone;
// none when the key is absent.
std::optional<QString> entryValue(const QString &entry, const QString &key) {
  bool inMainGroup = false;
  for (const QString &rawLine : entry.split(u'\n')) {
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) {
      continue;
    }
    if (line.startsWith(u'[')) {
      inMainGroup = line == u"[Desktop Entry]";
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (!inMainGroup || equals < 0 || line.left(equals).trimmed() != key) {
      continue;
    }
    const QString raw = line.mid(equals + 1).trimmed();
    QString value;
    for (qsizetype i = 0; i < raw.size(); ++i) {
      if (raw[i] != u'\\' || i + 1 == raw.size()) {
        value += raw[i];
        continue;
      }
      const QChar next = raw[++i];
      switch (next.unicode()) {
        case 's': value += u' '; break;
        case 'n': value += u'\n'; break;
        case 't': value += u'\t'; break;
        case 'r': value += u'\r'; break;
        case '\\': value += u'\\'; break;
        default: value += u'\\'; value += next; break;   // kept for the Exec quoting rules
      }
    }
    return value;
  }
  return std::nullopt;
}

// Splits an Exec value into arguments: spaces separate, double quotes group, and inside quotes a
// backslash escapes '"', '`', '$' and '\'. None for an unterminated quote.
std::optional<QStringList> splitExec(const QString &exec) {
  QStringList arguments;
  QString current;
  bool inArgument = false;
  bool quoted = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (quoted) {
      if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec[i + 1])) {
        current += exec[++i];
      } else if (c == u'"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == u'"') {
      quoted = true;
      inArgument = true;
    } else if (c == u' ' || c == u'\t') {
      if (inArgument) {
        arguments << current;
        current.clear();
        inArgument = false;
      }
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (quoted) {
    return std::nullopt;
  }
  if (inArgument) {
    arguments << current;
  }
  return arguments;
}

}  // namespace

std::expected<QStringList, OpenWithError> DesktopEntryLauncher::commandLine(
    const QString &entry, const QString &entryPath, const QString &filePath) {
  const std::optional<QString> exec = entryValue(entry, QStringLiteral("Exec"));
  if (!exec || exec->isEmpty()) {
    return badEntry(QStringLiteral("%1 has no Exec line").arg(entryPath));
  }
  const std::optional<QStringList> split = splitExec(*exec);
  if (!split || split->isEmpty()) {
    return badEntry(QStringLiteral("%1 has an Exec line that cannot be read").arg(entryPath));
  }
  // The program is named by the entry itself, never by the file handed to it.
  if (split->front().startsWith(u'%')) {
    return badEntry(QStringLiteral("%1 names no program").arg(entryPath));
  }
  const QString fileUrl = QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded);
  QStringList command;
  bool fileGiven = false;
  for (const QString &argument : *split) {
    // A code standing alone for a list or an icon may become several arguments, or none.
    if (argument == u"%F" || argument == u"%U") {
      command << (argument == u"%F" ? filePath : fileUrl);
      fileGiven = true;
      continue;
    }
    if (argument == u"%i") {
      if (const auto icon = entryValue(entry, QStringLiteral("Icon")); icon && !icon->isEmpty()) {
        command << QStringLiteral("--icon") << *icon;
      }
      continue;
    }
    QString expanded;
    for (qsizetype i = 0; i < argument.size(); ++i) {
      if (argument[i] != u'%' || i + 1 == argument.size()) {
        expanded += argument[i];
        continue;
      }
      switch (argument[++i].unicode()) {
        case '%': expanded += u'%'; break;
        case 'f': case 'F': expanded += filePath; fileGiven = true; break;
        case 'u': case 'U': expanded += fileUrl; fileGiven = true; break;
        case 'k': expanded += entryPath; break;
        case 'c': expanded += entryValue(entry, QStringLiteral("Name")).value_or(QString()); break;
        default: break;   // deprecated or unknown codes are dropped
      }
    }
    // An argument that was only a dropped code leaves nothing behind.
    if (!(expanded.isEmpty() && argument.startsWith(u'%'))) {
      command << expanded;
    }
  }
  if (command.isEmpty() || command.front().isEmpty()) {
    return badEntry(QStringLiteral("%1 names no program").arg(entryPath));
  }
  if (!fileGiven) {
    command << filePath;
  }
  return command;
}

std::expected<void, OpenWithError> DesktopEntryLauncher::openFile(const QString &entryPath,
                                                                  const QString &filePath) {
  const auto entry = GuardedFileRead::read(entryPath, kMaxEntryBytes);
  if (!entry) {
    return badEntry(entry.error().kind == GuardedFileRead::Error::Kind::TooLarge
                        ? QStringLiteral("%1 is too large for a desktop entry").arg(entryPath)
                        : entry.error().text);
  }
  auto command = commandLine(QString::fromUtf8(*entry), entryPath, filePath);
  if (!command) {
    return std::unexpected(command.error());
  }
  const QString program = command->takeFirst();
  if (!QProcess::startDetached(program, *command, QFileInfo(filePath).absolutePath())) {
    return std::unexpected(OpenWithError{OpenWithError::Kind::NotStarted,
                                         QStringLiteral("%1 could not be started").arg(program)});
  }
  return {};
}

}  // namespace vesk
