#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QStringList>
#include <optional>

class QWidget;

namespace vesk {
class BorderlessWindow;
}

namespace vesk::gallery {

// Writes the gallery's PNG files and remembers what it wrote, so the run can be listed and checked.
class GalleryWriter {
 public:
  // `folder` is null in list mode: nothing is drawn or written, only the names are collected.
  explicit GalleryWriter(std::optional<QDir> folder) : mFolder(std::move(folder)) {}

  bool listing() const { return !mFolder.has_value(); }
  // Saves `image` as <name>.png; translucent pixels are shown over `backdrop` when one is given,
  // so that a person sees them as they would on a desktop.
  void save(const QString &name, const QImage &image, std::optional<QColor> backdrop = {});
  // Grabs a widget (laid out and polished first) and saves it.
  void shoot(const QString &name, QWidget &widget, std::optional<QColor> backdrop = {});
  // A see-through window as an X server without a compositing manager shows it over `backdrop`:
  // clipped to its shape, its pixels' colour bytes shown as they are. On such a server (the gallery
  // run on Xvfb) the window is shown over a backdrop window and the screen is grabbed; elsewhere the
  // server's drawing is reproduced from the window's pixels and mask.
  void shootWithoutCompositor(const QString &name, BorderlessWindow &window, const QColor &backdrop);

  // One picture of everything written so far, each with its file name: "contact-sheet.png".
  void writeContactSheet();

  const QStringList &names() const { return mNames; }
  int failures() const { return mFailures; }

 private:
  std::optional<QDir> mFolder;
  QStringList mNames;
  QList<QImage> mImages;
  int mFailures = 0;
};

}  // namespace vesk::gallery
