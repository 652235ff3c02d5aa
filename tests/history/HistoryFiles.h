#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QVariantMap>

#include "history/BinFileHelper.h"
#include "history/BinPaths.h"

namespace vesk::test {

// Files of a history as earlier runs leave them, for the history tests.
struct HistoryFiles {
  // A PNG of that size, filled with one colour.
  static bool writePng(const QString &path, QSize size, QRgb colour = qRgb(30, 140, 220)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "png");
  }

  // An item folder "<root>/<number>" with "<number>.<extension>" and, unless `info` is empty, its
  // "<number>.info2". Returns the media path.
  static QString writeItem(const QString &root, int number, const QString &extension, const QVariantMap &info,
                           QSize size = {64, 48}) {
    const QString name = BinPaths::itemFolderName(number);
    const QString folder = root + "/" + name;
    QDir().mkpath(folder);
    const QString media = folder + "/" + name + "." + extension;
    if (extension == "png") {
      writePng(media, size);
    } else {
      QFile file(media);
      file.open(QIODevice::WriteOnly);
      file.write("not a movie");
    }
    if (!info.isEmpty()) {
      BinFileHelper::writeInfoDictionary(info, folder + "/" + name + ".info2");
    }
    return media;
  }

  // A short movie made by the ffmpeg program (a real encoder), `seconds` long, of that size.
  static bool writeMovie(const QString &path, QSize size, const QString &codec = "mpeg4") {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            QString("testsrc=size=%1x%2:rate=10:duration=1").arg(size.width()).arg(size.height()),
                            "-c:v", codec, "-pix_fmt", codec == "flashsv" ? "bgr24" : "yuv420p", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
  }

  static QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  static bool truncate(const QString &path, qint64 keepBytes) {
    QFile file(path);
    return file.resize(keepBytes);
  }
};

}  // namespace vesk::test
