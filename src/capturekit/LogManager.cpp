#include "capturekit/LogManager.h"

#include "platform/FileUtilities.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace vesk {

LogManager &LogManager::sharedManager() {
  static LogManager manager;
  return manager;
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
  QString text = timestamp + u' ' + QLatin1Char(type != nullptr ? type->letter : '?') + u' ' +
                 message;
  if (!text.endsWith(u'\n')) {
    text += u'\n';
  }
  const QByteArray line = text.toUtf8();
  const bool written = appendToFile(defaultLogPath(), fileNameFor(type), line);
  if (!written || std::getenv("VESK_LOG_STDERR") != nullptr) {
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
  }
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
  constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(path.constData(), flags, 0600);
  // The folder may have gone away since it was made (a cleaned-up home, a test's temporary home).
  if (fd < 0 && errno == ENOENT && Paths::ensurePrivateDir(dir)) {
    fd = ::open(path.constData(), flags, 0600);
  }
  if (fd < 0) {
    return false;
  }
  const FileDescriptor file(fd);
  return FileUtilities::writeAll(file.get(), line);
}

}  // namespace vesk
