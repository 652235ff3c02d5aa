#pragma once

#include "editors/graphics/HVNEditorGraphic.h"

#include <memory>

namespace vesk {

class CanvasMouseTracking;
class HVNEditorGraphicText;

// What the canvas asks of the editor controller: tool choice, creating graphics and the text being
// edited in place belong to it.
class ImageEditorViewDelegate {
 public:
  virtual ~ImageEditorViewDelegate() = default;
  // The text being edited in place, or nullptr.
  virtual HVNEditorGraphicText *editedGraphic() const = 0;
  // Ends any in-place edit (nullptr), or starts editing `graphic` when it is a text.
  virtual void setEditedGraphic(const HVNEditorGraphic::Ptr &graphic) = 0;
  // A double-click on `graphic`: only a text opens for editing.
  virtual void editGraphicInPlace(const HVNEditorGraphic::Ptr &graphic) = 0;
  // A press on the empty canvas (or with Alt over a graphic) at `point`: the tracking of the new
  // graphic's creating drag, or nullptr.
  virtual std::unique_ptr<CanvasMouseTracking> createGraphicFromCurrentTool(QPointF point) = 0;
  // A press on `graphic`: its tool and colour become the current ones.
  virtual void updatePropertiesToMatchObject(const HVNEditorGraphic &graphic) = 0;
  // An in-place edit started (after the text view is shown).
  virtual void textEditingStarted(HVNEditorGraphicText &text) {}
  // The text being edited left the model (an undo took it away): it is no longer being edited.
  virtual void textLeftModelWhileEditing(HVNEditorGraphicText &text) = 0;
};

}  // namespace vesk
