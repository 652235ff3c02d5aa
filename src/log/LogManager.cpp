#include "log/LogManager.h"

#include "platform/FileUtilities.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

LogManager &LogManager::sharedManager() {
  // Never destroyed: a worker may still log while exit() runs the static destructors (the X server
  // going away ends the program from inside an Xlib call, with workers running).
  static LogManager *const manager = new LogManager;
  return *manager;
}

void LogManager::setDefaultLogName(const QString &name) {
  std::lock_guard lock(mMutex);
  mDefaultLogName = name;
}

QString LogManager::defaultLogName() const {
  std::lock_guard lock(mMutex);
  return mDefaultLogName;
}

void LogManager::setupLogType(std::uint32_t bit, const QString &typeId, char letter,
                              const QString &fileName) {
  std::lock_guard lock(mMutex);
  LogType type{bit, typeId, letter, fileName};
  for (LogType &existing : mTypes) {
    if (existing.bit == bit) {
      existing = type;
      return;
    }
  }
  mTypes.append(type);
}

QList<LogManager::LogType> LogManager::logTypes() const {
  std::lock_guard lock(mMutex);
  return mTypes;
}

QString LogManager::defaultLogPath() { return Paths::logsDir(); }

QString LogManager::logFilePath(std::uint32_t category) const {
  std::lock_guard lock(mMutex);
  return defaultLogPath() + u'/' + fileNameFor(typeFor(category));
}

const LogManager::LogType *LogManager::typeFor(std::uint32_t category) const {
  for (const LogType &type : mTypes) {
    if ((type.bit & category) != 0) {
      return &type;
    }
  }
  return nullptr;
}

QString LogManager::fileNameFor(const LogType *type) const {
  const QString base = (type != nullptr && !type->fileName.isEmpty()) ? type->fileName
                                                                       : mDefaultLogName;
  return base + QStringLiteral(".log");
}

void LogManager::write(std::uint32_t category, const QString &message) {
  std::lock_guard lock(mMutex);
  // Stamped under the lock so the lines of a file are in time order.
  const QString timestamp =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  const LogType *type = typeFor(category);
  const QString text = timestamp + u' ' + QLatin1Char(type != nullptr ? type->letter : '?') + u' ' +
                       escapedForOneLine(message) + u'\n';
  const QByteArray line = text.toUtf8();
  const bool written = appendToFile(defaultLogPath(), fileNameFor(type), line);
  if (!written || std::getenv("VESK_LOG_STDERR") != nullptr) {
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
  }
}

QString LogManager::escapedForOneLine(const QString &message) {
  QStringView text(message);
  if (text.endsWith(u'\n')) {
    text.chop(1);   // format strings may end their line themselves
  }
  QString escaped;
  escaped.reserve(text.size());
  for (const QChar c : text) {
    if (c == u'\n') {
      escaped += QLatin1String("\\n");
    } else if (c == u'\r') {
      escaped += QLatin1String("\\r");
    } else if (c.unicode() < 0x20 && c != u'\t') {
      escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    } else if (c.unicode() == 0x85 || c.unicode() == 0x2028 || c.unicode() == 0x2029) {
      // Line breaks to some viewers.
      escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    } else {
      escaped += c;
    }
  }
  return escaped;
}

bool LogManager::appendToFile(const QString &dir, const QString &fileName,
                              const QByteArray &line) {
  if (dir != mEnsuredDir) {
    if (!Paths::ensurePrivateDir(dir)) {
      return false;
    }
    mEnsuredDir = dir;
  }
  const QByteArray path = QFile::encodeName(dir + u'/' + fileName);
  // Non-blocking: a FIFO in the file's place, which a blocking open would wait on until someone
  // reads it, fails at once or is refused below.
  constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  int fd = ::open(path.constData(), flags, 0600);
  // The folder may have gone away since it was made (a cleaned-up home, a test's temporary home).
  if (fd < 0 && errno == ENOENT && Paths::ensurePrivateDir(dir)) {
    fd = ::open(path.constData(), flags, 0600);
  }
  if (fd < 0) {
    return false;
  }
  FileDescriptor file(fd);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  if (info.st_size > 0 && info.st_size + line.size() > kMaxLogFileBytes) {
    // Rotated once: the full file replaces the previous ".1" and a new one starts.
    const QByteArray older = path + ".1";
    if (::rename(path.constData(), older.constData()) == 0) {
      file.reset(::open(path.constData(), flags, 0600));
      if (!file) {
        return false;
      }
    }
  }
  return FileUtilities::writeAll(file.get(), line);
}

}  // namespace vesk
