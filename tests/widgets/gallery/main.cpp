// Renders every widget of the common widget kit in its main states to PNG files, so that a person
// can look at them: vesk_widget_gallery <folder>. `--list` prints the file names it would write;
// `--check <folder>` checks the written pictures at the sampled pixels of its table.
// Runs on Qt's offscreen platform unless another one is asked for.

#include "GalleryPages.h"
#include "GallerySamples.h"
#include "GalleryWriter.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const bool list = argc == 2 && std::strcmp(argv[1], "--list") == 0;
  const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: %s <output folder> | --list | --check <folder>\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  if (check) return vesk::gallery::checkSamples(QDir(QString::fromLocal8Bit(argv[2]))) == 0 ? 0 : 1;
  std::optional<QDir> folder;
  if (!list) {
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
      std::fprintf(stderr, "gallery: cannot create %s\n", argv[1]);
      return 1;
    }
    folder = dir;
  }
  vesk::gallery::GalleryWriter writer(folder);
  vesk::gallery::buttonsAndLinks(writer);
  vesk::gallery::tooltips(writer);
  vesk::gallery::gradientsAndShapes(writer);
  vesk::gallery::windows(writer);
  vesk::gallery::frameViews(writer);
  vesk::gallery::smallControls(writer);
  vesk::gallery::spareWidgets(writer);
  writer.writeContactSheet();
  if (list) {
    for (const QString &name : writer.names()) std::printf("%s\n", qPrintable(name));
    return 0;
  }
  std::printf("gallery: %lld files in %s\n", static_cast<long long>(writer.names().size()), argv[1]);
  return writer.failures() == 0 ? 0 : 1;
}
