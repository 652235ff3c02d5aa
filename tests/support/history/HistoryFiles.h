#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <QVariantMap>

namespace vesk::test {

// Files of a history as earlier runs leave them, for the history tests.
struct HistoryFiles {
  // A PNG of that size, filled with one colour.
  static bool writePng(const QString &path, QSize size, QRgb colour = qRgb(30, 140, 220));

  // An item folder "<root>/<number>" with "<number>.<extension>" and, unless `info` is empty, its
  // "<number>.info2". Returns the media path.
  static QString writeItem(const QString &root, int number, const QString &extension,
                           const QVariantMap &info, QSize size = {64, 48});
  // The same in a folder of any name, "<root>/<name>/<name>.<extension>".
  static QString writeItem(const QString &root, const QString &name, const QString &extension,
                           const QVariantMap &info, QSize size = {64, 48});

  // A short movie made by the ffmpeg program (a real encoder), one second long, of that size.
  static bool writeMovie(const QString &path, QSize size, const QString &codec = "mpeg4");

  // Returns once the clock a history's start reads (the coarse real-time one) has passed the time
  // stamps of every file written so far, so a start now finds them all older than itself: those of
  // a probe written into `folder`, which must lie outside the history's folders. False when the
  // probe cannot be written or the time ran out.
  static bool waitUntilWrittenFilesAreOlder(const QString &folder);

  static QByteArray readAll(const QString &path);
  static bool truncate(const QString &path, qint64 keepBytes);
};

}  // namespace vesk::test
