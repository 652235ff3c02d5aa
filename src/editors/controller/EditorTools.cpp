/*
 * One static table of facts, one row per tool, gives each tool its title, icon, colour setting,
 * line-width and font flags, optional fill or stroke and a factory. editorTools returns the table
 * in palette order, and editorTool finds a row by a linear search.
 */
#include "editors/controller/EditorTools.h"

#include "editors/controller/EditorColorSettings.h"
#include "editors/graphics/HVNEditorGraphicHilite.h"
#include "editors/graphics/HVNEditorGraphicRectangle.h"
#include "editors/graphics/HVNEditorGraphicRoundedArrow.h"
#include "editors/graphics/HVNEditorGraphicSimpleOutlinedText.h"

namespace vesk {

namespace {

// Each row's make points at an instance of this template, which builds the graphic type from the
// model and the moved options.
template <typename Graphic>
HVNEditorGraphic::Ptr newToolGraphic(ImageEditorModel *model, GraphicOptions options) {
  return std::make_shared<Graphic>(model, std::move(options));
}

// Only the Rectangle row fixes how shapes are painted (Stroke); the rows with nullopt leave it to
// the editor's own fill/stroke option.
const EditorToolFacts kEditorTools[] = {
    {EditorTool::Arrow, "Arrow", "toolArrow", EditorColorSettings::kDrawingColor, true, false,
     std::nullopt, &newToolGraphic<HVNEditorGraphicRoundedArrow>},
    {EditorTool::Rectangle, "Rectangle", "toolRectangle", EditorColorSettings::kDrawingColor, true,
     false, FillStroke::Stroke, &newToolGraphic<HVNEditorGraphicRectangle>},
    {EditorTool::Highlight, "Highlight", "toolHighlight", EditorColorSettings::kHiliteColor, false,
     false, std::nullopt, &newToolGraphic<HVNEditorGraphicHilite>},
    {EditorTool::Text, "Text", "toolText", EditorColorSettings::kDrawingColor, false, true,
     std::nullopt, &newToolGraphic<HVNEditorGraphicSimpleOutlinedText>},
};

}  // namespace

std::span<const EditorToolFacts> editorTools() { return kEditorTools; }

const EditorToolFacts &editorTool(EditorTool tool) {
  for (const EditorToolFacts &facts : kEditorTools)
    if (facts.tool == tool) return facts;
  // An unmatched tool falls back to the Arrow row.
  return kEditorTools[0];  // every EditorTool has its row
}

}  // namespace vesk
