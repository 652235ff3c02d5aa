#include "editors/EditorArt.h"

#include "widgets/NamedImage.h"

// The art lives in a static library; referencing its initialiser keeps the linker from dropping it.
static void initEditorArt() { Q_INIT_RESOURCE(editors); }

namespace vesk::EditorArt {

QImage image(const QString &name) {
  static const bool artReady = (initEditorArt(), true);
  Q_UNUSED(artReady);
  return NamedImage::load(name);
}

QPixmap pixmap(const QString &name) { return QPixmap::fromImage(image(name)); }

}  // namespace vesk::EditorArt
