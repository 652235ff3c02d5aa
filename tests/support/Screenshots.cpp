/*
 * Writes images as PNG files into a screenshot folder, taken from VESK_SCREENSHOT_DIR or else a
 * screenshots folder beside the test program, and creates that folder on each call. A widget is
 * first grabbed into an image.
 */
#include "Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace vesk::test {

namespace {

QString screenshotFolder() {
  const QString folder = qEnvironmentVariableIsSet("VESK_SCREENSHOT_DIR")
                             ? qEnvironmentVariable("VESK_SCREENSHOT_DIR")
                             : QDir(QCoreApplication::applicationDirPath()).filePath("screenshots");
  QDir().mkpath(folder);
  return folder;
}

}  // namespace

bool saveScreenshot(const QImage &image, const QString &name) {
  return !image.isNull() && image.save(QDir(screenshotFolder()).filePath(name + ".png"));
}

bool saveScreenshot(QWidget &window, const QString &name) {
  return saveScreenshot(window.grab().toImage(), name);
}

}  // namespace vesk::test
