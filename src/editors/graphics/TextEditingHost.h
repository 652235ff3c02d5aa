#pragma once

#include <QRect>
#include <QRectF>

class QWidget;

namespace vesk {

class HVNEditorGraphicText;

// What a text graphic asks of the canvas it is edited on. The canvas implements it.
class TextEditingHost {
 public:
  virtual ~TextEditingHost() = default;
  // The widget the text view is laid over.
  virtual QWidget *textEditorParent() = 0;
  // A canvas rectangle in the coordinates of textEditorParent() (scaling and scrolling applied).
  virtual QRect textEditorGeometry(const QRectF &canvasRect) const = 0;
  virtual double textEditorScale() const = 0;
  // Called when an edit starts, after the text view is shown.
  virtual void textEditingStarted(HVNEditorGraphicText &text) = 0;
  // Called when the text left the model while it was being edited (an undo took it away); the
  // edit is over and nothing may refer to the text as the one being edited.
  virtual void textLeftModelWhileEditing(HVNEditorGraphicText &text) = 0;
  // Gives the keyboard back to the canvas.
  virtual void restoreKeyboardFocus() = 0;
};

}  // namespace vesk
