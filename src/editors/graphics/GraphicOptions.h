#pragma once

#include "widgets/ShadowHelper.h"

#include <QColor>
#include <QFont>
#include <optional>

namespace vesk {

// How a shape is painted and hit-tested.
enum class FillStroke { Fill, Stroke, FillStroke };

// The editor's four tools; a graphic remembers the one that made it, so selecting the graphic can
// select its tool again.
enum class EditorTool { Arrow, Rectangle, Highlight, Text };

// The tool options a graphic takes a private copy of when it is created.
struct GraphicOptions {
  QColor strokeColor = Qt::red;        // line, arrow fill, outline, highlight colour, text colour
  int lineWidth = 3;                   // whole points; 0 for text
  std::optional<ShadowStyle> shadow;   // the editor always gives its one shadow
  FillStroke fillStroke = FillStroke::Fill;
  std::optional<QColor> fillColor;
  std::optional<EditorTool> tool;
  // Text graphics: the box colour (none: letters only), the font of the last edit, and whether
  // the text view draws its own background while editing.
  std::optional<QColor> backgroundColor;
  QFont font;
  bool background = true;
};

// The editor's shadow: 4 points below (y up), blur radius 4, the platform's default shadow colour.
inline ShadowStyle editorShadow() {
  return ShadowStyle::shadowWithColor(QColor(0, 0, 0, 85), 4, QPointF(0, -4));
}

}  // namespace vesk
