/*
 * Copies a file, link or folder tree to a new name on a worker thread and reports progress through
 * notifications. doCopy checks the source and the name, measures the totals, and posts a preparing
 * notice. It then runs TreeCopier on a jthread while a local event loop keeps the GUI thread's
 * events running. The copier's throttled reports and its final result are handed back to the GUI
 * thread with MainThread::run, where every post happens. On failure the worker removes the partial
 * target before the final notice, and that notice ends the loop.
 */
#include "widgets/CopyWithProgress.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/FileUtilities.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"

namespace vesk {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kReportInterval = std::chrono::milliseconds(100);
// Read size per step is 1 MiB (1,048,576 bytes); a progress report may follow each chunk.
constexpr std::size_t kChunk = 1 << 20;

// Closes its descriptor on scope exit, so every early error return in copyFile releases both
// files. Setting fd to -1 hands the close over to the caller.
struct FdClose {
  int fd = -1;
  ~FdClose() {
    if (fd >= 0) ::close(fd);
  }
};

// The copy itself, on the worker. Reports bytes and objects done; answers an error text or none.
class TreeCopier {
 public:
  using Report = std::function<void(qint64 bytes, qint64 objects, bool force)>;
  explicit TreeCopier(Report report) : mReport(std::move(report)) {}

  std::optional<QString> copy(const QString &from, const QString &to) {
    struct stat info {};
    const QByteArray source = QFile::encodeName(from);
    // lstat, not stat, so a link is copied as a link rather than followed.
    if (::lstat(source.constData(), &info) != 0) {
      return FileUtilities::errnoText(QStringLiteral("Cannot read %1").arg(from), errno);
    }
    if (S_ISDIR(info.st_mode)) {
      // The owner always gets rwx on the new folder, so entries can be created inside it even when
      // the source folder was read-only.
      if (::mkdir(QFile::encodeName(to).constData(), (info.st_mode & 07777) | S_IRWXU) != 0) {
        return FileUtilities::errnoText(QStringLiteral("Cannot make %1").arg(to), errno);
      }
      ++mObjects;
      const QStringList entries = QDir(from).entryList(
          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
      for (const QString &entry : entries) {
        if (auto error = copy(from + u'/' + entry, to + u'/' + entry)) return error;
      }
      return std::nullopt;
    }
    if (S_ISLNK(info.st_mode)) {
      char link[4096];
      const ssize_t length = ::readlink(source.constData(), link, sizeof link - 1);
      if (length < 0 || ::symlink(QByteArray(link, int(length)).constData(),
                                  QFile::encodeName(to).constData()) != 0) {
        return FileUtilities::errnoText(QStringLiteral("Cannot copy the link %1").arg(from), errno);
      }
      ++mObjects;
      return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
      return QStringLiteral("%1 is neither a file nor a folder").arg(from);
    }
    return copyFile(source, QFile::encodeName(to), info.st_mode & 0777, from, to);
  }

 private:
  std::optional<QString> copyFile(const QByteArray &source, const QByteArray &target, mode_t mode,
                                  const QString &from, const QString &to) {
    FdClose in{::open(source.constData(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0)
      return FileUtilities::errnoText(QStringLiteral("Cannot read %1").arg(from), errno);
    // O_EXCL makes the open fail when the target already exists, so a file appearing between
    // doCopy's check and here is not overwritten. The owner always gets read and write.
    FdClose out{::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                       mode | S_IRUSR | S_IWUSR)};
    if (out.fd < 0)
      return FileUtilities::errnoText(QStringLiteral("Cannot write %1").arg(to), errno);
    std::vector<char> buffer(kChunk);
    for (;;) {
      const ssize_t got = ::read(in.fd, buffer.data(), buffer.size());
      if (got < 0) {
        if (errno == EINTR) continue;
        return FileUtilities::errnoText(QStringLiteral("Cannot read %1").arg(from), errno);
      }
      if (got == 0) break;
      if (!FileUtilities::writeAll(out.fd, QByteArrayView(buffer.data(), got))) {
        return FileUtilities::errnoText(QStringLiteral("Cannot write %1").arg(to), errno);
      }
      mBytes += got;
      mReport(mBytes, mObjects, false);
    }
    // A full disk can show only when the data leaves the cache.
    if (::fsync(out.fd) != 0 || ::close(std::exchange(out.fd, -1)) != 0) {
      return FileUtilities::errnoText(QStringLiteral("Cannot write %1").arg(to), errno);
    }
    ++mObjects;
    return std::nullopt;
  }

 public:
  qint64 mBytes = 0;
  qint64 mObjects = 0;

 private:
  Report mReport;
};

// Bytes and objects under a path, for the totals.
std::pair<qint64, qint64> measure(const QString &path) {
  const QFileInfo info(path);
  // A link counts as one object of zero bytes and is not entered; a file counts its size. Example:
  // a folder holding files of 10 and 20 bytes gives {30, 3}, the folder itself being one object.
  if (info.isSymLink() || !info.isDir()) return {info.isSymLink() ? 0 : info.size(), 1};
  std::pair<qint64, qint64> total{0, 1};
  for (const QString &entry : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                   QDir::NoDotAndDotDot)) {
    const auto [bytes, objects] = measure(path + u'/' + entry);
    total.first += bytes;
    total.second += objects;
  }
  return total;
}

}  // namespace

void CopyWithProgress::post(QVariantMap status, int stage) {
  status.insert(QStringLiteral("copyProgressStage"), stage);
  status.insert(QStringLiteral("copyProgressCumulativeBytesCompleted"), mCumulativeBytesComplete);
  NotificationCenter::defaultCenter().post(mProgressNotificationName, nullptr, status);
}

std::expected<void, CopyWithProgress::CopyError> CopyWithProgress::doCopy(
    const QString &source, const QString &destinationFolder, const QString &newName) {
  const QFileInfo sourceInfo(source);
  // exists() follows links, so a dangling link fails it but passes the isSymLink test, and is
  // copied as a link.
  if (!sourceInfo.exists() && !sourceInfo.isSymLink()) {
    return std::unexpected(CopyError{CopyError::Kind::SourceUnreadable,
                                     QStringLiteral("%1 does not exist").arg(source)});
  }
  const QString name = newName.isEmpty() ? sourceInfo.fileName() : newName;
  if (name.contains(u'/') || name == u"." || name == u".." || name.contains(QChar(0))) {
    return std::unexpected(
        CopyError{CopyError::Kind::BadName, QStringLiteral("\"%1\" is not a file name").arg(name)});
  }
  const QString target = QDir(destinationFolder).filePath(name);
  if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
    return std::unexpected(CopyError{CopyError::Kind::DestinationExists,
                                     QStringLiteral("%1 already exists").arg(target)});
  }

  const auto [totalBytes, totalObjects] = measure(source);
  const auto status = [totalBytes, totalObjects](qint64 bytes, qint64 objects) {
    return QVariantMap{{QStringLiteral("bytesCompleted"), bytes},
                       {QStringLiteral("totalBytes"), totalBytes},
                       {QStringLiteral("objectsCompleted"), objects},
                       {QStringLiteral("totalObjects"), totalObjects}};
  };
  post(status(0, 0), kStagePreflighting);

  QEventLoop loop;
  std::optional<QString> failure;
  // The cumulative count before this copy. Running notices carry it unchanged; only a successful
  // completion adds this copy's bytes.
  const double cumulativeBase = mCumulativeBytesComplete;
  {
    std::jthread worker([&, this] {
      auto lastReport = Clock::now();
      TreeCopier copier([&](qint64 bytes, qint64 objects, bool force) {
        // Throttle on the worker: unforced reports within 100 ms of the last one are dropped, so
        // about ten at most reach the GUI thread per second.
        if (!force && Clock::now() - lastReport < kReportInterval) return;
        lastReport = Clock::now();
        MainThread::run([this, cumulativeBase, info = status(bytes, objects)] {
          mCumulativeBytesComplete = cumulativeBase;
          post(info, kStageRunning);
        });
      });
      std::optional<QString> error = copier.copy(source, target);
      if (error) {
        // Nothing half-copied is left behind.
        if (QFileInfo(target).isDir() && !QFileInfo(target).isSymLink()) {
          QDir(target).removeRecursively();
        } else {
          QFile::remove(target);
        }
      }
      // Final counts are captured by value, while failure and loop are taken by reference. That
      // holds because loop.exec does not return until this block calls quit.
      MainThread::run([&, error, bytes = copier.mBytes, objects = copier.mObjects] {
        failure = error;
        QVariantMap info = status(bytes, objects);
        if (!error) {
          mCumulativeBytesComplete = cumulativeBase + double(bytes);
        } else {
          info.insert(QStringLiteral("copyProgressError"), *error);
        }
        post(info, kStageComplete);
        loop.quit();
      });
    });
    loop.exec();
  }
  // Leaving the block above joins the worker, so failure is read only after the thread has ended.
  if (failure) {
    return std::unexpected(CopyError{CopyError::Kind::Failed, *failure});
  }
  return {};
}

}  // namespace vesk
