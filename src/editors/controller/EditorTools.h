#pragma once

// The image editor's tools, one row each: what the palette shows for a tool, which of its
// controls the tool uses, the colour it remembers and the graphic it draws. The palette and the
// editor read only this table, so a new tool is an EditorTool value, a row here and its drawing
// class (docs/editors.md, "Adding a tool").

#include <QString>
#include <optional>
#include <span>

#include "editors/graphics/GraphicOptions.h"
#include "editors/graphics/HVNEditorGraphic.h"

namespace vesk {

class ImageEditorModel;

struct EditorToolFacts {
  EditorTool tool;
  const char *title;  // untranslated: the palette button's accessible name and tooltip
  const char *icon;   // the palette button's art (EditorArt)
  // The user default that remembers the tool's colour (EditorColorSettings).
  const QString &colorSetting;
  bool takesLineWidth;  // the palette shows the width buttons and field
  bool takesFont;       // the palette shows the font button; graphics take the font selector's
  std::optional<FillStroke> fillStroke;  // how its shapes are painted, when the tool decides
  // A new graphic of the tool, made at the pointer's press.
  HVNEditorGraphic::Ptr (*make)(ImageEditorModel *model, GraphicOptions options);
};

// Every tool, in the palette's order.
std::span<const EditorToolFacts> editorTools();
const EditorToolFacts &editorTool(EditorTool tool);

}  // namespace vesk
