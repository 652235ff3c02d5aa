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

  // A short movie made by the ffmpeg program (a real encoder), one second long, of that size.
  static bool writeMovie(const QString &path, QSize size, const QString &codec = "mpeg4");

  static QByteArray readAll(const QString &path);
  static bool truncate(const QString &path, qint64 keepBytes);
};

}  // namespace vesk::test
