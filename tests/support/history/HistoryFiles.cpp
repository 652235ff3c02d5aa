/*
 * Builds history items on disk for tests: PNG images, short ffmpeg movies, info dictionaries, and
 * files read back whole or cut short. `writeItem` lays an item out as root/name/name.ext, with
 * name.info2 beside it when there is info. `waitUntilWrittenFilesAreOlder` waits until the clock
 * passes the newest timestamp a fresh write in `folder` gets. Files written after it returns then
 * carry later times than files written before.
 */
#include "HistoryFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <sys/stat.h>
#include <time.h>

#include "history/BinFileHelper.h"
#include "history/BinPaths.h"
#include "support/Wait.h"

namespace vesk::test {

bool HistoryFiles::writePng(const QString &path, QSize size, QRgb colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image.save(path, "png");
}

bool HistoryFiles::waitUntilWrittenFilesAreOlder(const QString &folder) {
  const QString probe = QDir(folder).filePath(QStringLiteral(".clock-probe"));
  {
    QFile file(probe);
    // The file is written and closed before its times are read.
    if (!file.open(QIODevice::WriteOnly) || file.write("now") != 3) return false;
  }
  struct stat info {};
  // The probe is removed whether or not `stat` succeeded.
  const bool stamped = ::stat(QFile::encodeName(probe).constData(), &info) == 0;
  QFile::remove(probe);
  if (!stamped) return false;
  const auto later = [](const timespec &a, const timespec &b) {
    // Seconds are compared first, and nanoseconds only when the seconds are equal.
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
  };
  // Takes the newer of the change time and the modification time.
  const timespec newest = later(info.st_ctim, info.st_mtim) ? info.st_ctim : info.st_mtim;
  // The result is whatever `waitUntil` reports for the coarse real-time clock passing that stamp.
  return waitUntil([&] {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return later(now, newest);
  });
}

QString HistoryFiles::writeItem(const QString &root, int number, const QString &extension,
                                const QVariantMap &info, QSize size) {
  return writeItem(root, BinPaths::itemFolderName(number), extension, info, size);
}

QString HistoryFiles::writeItem(const QString &root, const QString &name, const QString &extension,
                                const QVariantMap &info, QSize size) {
  const QString folder = root + "/" + name;
  QDir().mkpath(folder);
  const QString media = folder + "/" + name + "." + extension;
  // Any extension other than png gets a placeholder text body, not real media.
  if (extension == "png") {
    writePng(media, size);
  } else {
    QFile file(media);
    file.open(QIODevice::WriteOnly);
    file.write("not a movie");
  }
  // An empty map writes no .info2 file.
  if (!info.isEmpty()) {
    BinFileHelper::writeInfoDictionary(info, folder + "/" + name + ".info2");
  }
  return media;
}

bool HistoryFiles::writeMovie(const QString &path, QSize size, const QString &codec) {
  QProcess ffmpeg;
  ffmpeg.start(
      "ffmpeg",
      {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
       QString("testsrc=size=%1x%2:rate=10:duration=1").arg(size.width()).arg(size.height()),
       "-c:v", codec, "-pix_fmt", codec == "flashsv" ? "bgr24" : "yuv420p", path});
  // True only when ffmpeg ends within the scaled 60 seconds, exits normally and returns code 0.
  return ffmpeg.waitForFinished(scaledMs(60000)) && ffmpeg.exitStatus() == QProcess::NormalExit &&
         ffmpeg.exitCode() == 0;
}

QByteArray HistoryFiles::readAll(const QString &path) {
  QFile file(path);
  // A file that cannot be opened reads as an empty array, the same as an empty file.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool HistoryFiles::truncate(const QString &path, qint64 keepBytes) {
  QFile file(path);
  // Leaves the file at exactly `keepBytes` bytes.
  return file.resize(keepBytes);
}

}  // namespace vesk::test
