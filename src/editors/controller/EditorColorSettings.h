#pragma once

#include <QColor>
#include <QMap>
#include <QString>
#include <optional>

namespace vesk {

// The colour each kind of tool last used, shared by every editor of the process and kept in the
// user defaults under "colorSettings" (colour-setting key -> "#AARRGGBB"): "drawingColor" for the
// arrow, rectangle and text tools (red at first), "hiliteColor" for the highlighter (yellow).
// Read from the defaults by the first editor; an unreadable entry falls back to its first colour.
// GUI thread only.
class EditorColorSettings {
 public:
  static inline const QString kDefaultsKey = QStringLiteral("colorSettings");
  static inline const QString kDrawingColor = QStringLiteral("drawingColor");
  static inline const QString kHiliteColor = QStringLiteral("hiliteColor");

  // The process-wide colours (read once).
  static const QMap<QString, QColor> &global();
  // Remembers `color` for the key, writes the defaults and synchronises.
  static void setGlobalColor(const QString &key, const QColor &color);
  // Forgets what was read, so the next use reads the defaults again (tests).
  static void reload();

  static QMap<QString, QColor> initialColors();
};

}  // namespace vesk
