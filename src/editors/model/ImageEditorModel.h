#pragma once

#include "editors/graphics/HVNEditorGraphic.h"
#include "editors/model/UndoManager.h"

#include <QImage>
#include <QRectF>
#include <memory>
#include <optional>
#include <vector>

namespace vesk {

// The image editor's document: the capture image (never changed) and the graphics over it, back to
// front. Every change a user can make registers its inverse with the model's undo manager; every
// change posts ModelUpdated (object: the model; user info "rect": the canvas rectangle whose
// drawing changed, absent when everything may have). The model is never stored: the edited image
// is the flattened canvas.
//
// GUI thread only.
class ImageEditorModel {
 public:
  using GraphicPtr = HVNEditorGraphic::Ptr;

  // User-info key of ModelUpdated: a QRectF.
  static inline const QString kChangedRect = QStringLiteral("rect");

  ImageEditorModel() = default;
  ImageEditorModel(const ImageEditorModel &) = delete;
  ImageEditorModel &operator=(const ImageEditorModel &) = delete;

  // Takes the capture image; empties the list and the undo steps.
  void initWithImage(const QImage &image);
  const QImage &baseImage() const { return mBaseImage; }
  const std::vector<GraphicPtr> &graphics() const { return mGraphics; }
  // At least one graphic.
  bool dirty() const { return !mGraphics.empty(); }

  // Inserts above every graphic of the same or a lower layer; undoable.
  void addGraphic(const GraphicPtr &graphic);
  // Puts the graphic back at the index it had when it was removed; undoable.
  void restoreGraphic(const GraphicPtr &graphic);
  // Removes the graphic (found by identity); undoable. A graphic not in the list changes nothing.
  void deleteGraphic(const GraphicPtr &graphic);
  bool containsGraphic(const HVNEditorGraphic *graphic) const;

  // The topmost graphic that `point` hits (canvas coordinates), else nullptr.
  GraphicPtr graphicUnderPoint(QPointF point) const;

  UndoManager &undoManager() { return mUndoManager; }

  // A graphic's drawing changed over `dirty`.
  void graphicChanged(const QRectF &dirty) const;
  // Posts ModelUpdated; an empty rectangle means the whole canvas.
  void postModelUpdated(const QRectF &dirty = {}) const;

 private:
  void insertAt(const GraphicPtr &graphic, std::size_t index);

  std::vector<GraphicPtr> mGraphics;
  QImage mBaseImage;
  // Declared last, so destroyed first: its actions refer to this model and hold graphics.
  UndoManager mUndoManager;
};

}  // namespace vesk
