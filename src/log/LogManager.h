#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <mutex>

namespace vesk {

// Where log lines go. Each category bit is registered under a type id and a one-letter tag, and
// optionally a file of its own in the logs folder; lines of every other category go to the default
// log. Lines are appended as "<timestamp> <tag> <message>". Thread-safe: shares and recordings log
// from their worker threads.
class LogManager {
 public:
  struct LogType {
    std::uint32_t bit = 0;
    QString typeId;
    char letter = '?';
    QString fileName;   // empty: the default log
  };

  static LogManager &sharedManager();

  LogManager() = default;
  LogManager(const LogManager &) = delete;
  LogManager &operator=(const LogManager &) = delete;

  void setDefaultLogName(const QString &name);
  QString defaultLogName() const;

  // Registers (or, for a known bit, replaces in place) a log type; types keep registration order.
  void setupLogType(std::uint32_t bit, const QString &typeId, char letter,
                    const QString &fileName = {});
  QList<LogType> logTypes() const;

  // The logs folder (Paths::logsDir(), read at each call).
  static QString defaultLogPath();

  // The file a line of `category` goes to: the file of the first registered type (in registration
  // order) whose bit is in `category`, else the default log.
  QString logFilePath(std::uint32_t category) const;

  // A log file that reaches this size is rotated once: it becomes "<name>.log.1" (replacing the
  // previous one) and a new file is started, so each log keeps at most about twice this much.
  static constexpr qint64 kMaxLogFileBytes = 8 << 20;

  // Appends one line (already redacted) for `category`. Creates the folder 0700 and files 0600.
  // Line breaks and other control characters inside the message are escaped ("\n", "\r",
  // "\x1b"), so a logged value can never start a line of its own; one trailing line break is
  // dropped. When the file cannot be written the line goes to stderr instead; with VESK_LOG_STDERR
  // set it goes to stderr as well.
  void write(std::uint32_t category, const QString &message);

  // The message as one line of a log file (see write()).
  static QString escapedForOneLine(const QString &message);

 private:
  const LogType *typeFor(std::uint32_t category) const;
  QString fileNameFor(const LogType *type) const;
  bool appendToFile(const QString &dir, const QString &fileName, const QByteArray &line);

  mutable std::mutex mMutex;
  QString mDefaultLogName = QStringLiteral("Vesk");
  QList<LogType> mTypes;
  QString mEnsuredDir;   // the folder last made private, so it is not checked on every line
};

}  // namespace vesk
