#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

namespace vesk::EditorArt {

// The editors' artwork by name ("ImageEditorBackground", "ToolsSideBar", "bSave", ...): our own
// SVGs compiled in beside the widget kit's, looked up through NamedImage.
QImage image(const QString &name);
QPixmap pixmap(const QString &name);

}  // namespace vesk::EditorArt
