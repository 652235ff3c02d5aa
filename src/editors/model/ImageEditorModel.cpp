/*
 * Keeps the graphics in a back-to-front vector and pairs each insertion or removal with its
 * inverse in the undo manager. Adding registers a delete. Deleting records the index and registers
 * a restore, and restoring registers a delete again, so undo and redo swap between the two. Each
 * change posts ModelUpdated with the touched extent, or with no rectangle after a reset.
 */
#include "editors/model/ImageEditorModel.h"

#include "core/NotificationNames.h"
#include "platform/NotificationCenter.h"

#include <algorithm>

namespace vesk {

void ImageEditorModel::initWithImage(const QImage &image) {
  mBaseImage = image;
  mGraphics.clear();
  // Old undo steps hold the previous graphics and would put them back over the new image.
  mUndoManager.removeAllActions();
  postModelUpdated();
}

void ImageEditorModel::insertAt(const GraphicPtr &graphic, std::size_t index) {
  // Clamped so that a remembered position past the current end still inserts, at the top.
  index = std::min(index, mGraphics.size());
  mGraphics.insert(mGraphics.begin() + static_cast<std::ptrdiff_t>(index), graphic);
  graphic->setPositionInModel(index);
  graphic->graphicDidMoveToModel(this);
  postModelUpdated(graphic->drawingExtent());
}

void ImageEditorModel::addGraphic(const GraphicPtr &graphic) {
  if (!graphic) {
    return;
  }
  mUndoManager.registerUndo(graphic.get(), [this, graphic] { deleteGraphic(graphic); });
  // Scan down from the top past every graphic of a higher layer.
  std::size_t index = mGraphics.size();
  // Example: with layers 0, 0, 1, 1 and a new layer-0 graphic, the scan stops at index 2, above
  // both layer-0 graphics and below the layer-1 ones.
  while (index > 0 && mGraphics[index - 1]->layer() > graphic->layer()) {
    --index;
  }
  insertAt(graphic, index);
}

void ImageEditorModel::restoreGraphic(const GraphicPtr &graphic) {
  if (!graphic) {
    return;
  }
  mUndoManager.registerUndo(graphic.get(), [this, graphic] { deleteGraphic(graphic); });
  insertAt(graphic, graphic->positionInModel());
}

void ImageEditorModel::deleteGraphic(const GraphicPtr &graphic) {
  if (!graphic) {
    return;
  }
  const auto it = std::find(mGraphics.begin(), mGraphics.end(), graphic);
  if (it != mGraphics.end()) {
    // Recorded before the erase so that restoreGraphic puts the graphic back at this same index.
    graphic->setPositionInModel(static_cast<std::size_t>(it - mGraphics.begin()));
    mGraphics.erase(it);
    mUndoManager.registerUndo(graphic.get(), [this, graphic] { restoreGraphic(graphic); });
    postModelUpdated(graphic->drawingExtent());
  }
  graphic->graphicDidMoveToModel(nullptr);
}

bool ImageEditorModel::containsGraphic(const HVNEditorGraphic *graphic) const {
  return std::any_of(mGraphics.begin(), mGraphics.end(),
                     [graphic](const GraphicPtr &g) { return g.get() == graphic; });
}

ImageEditorModel::GraphicPtr ImageEditorModel::graphicUnderPoint(QPointF point) const {
  // Reverse order, because the back of the vector is drawn on top.
  for (auto it = mGraphics.rbegin(); it != mGraphics.rend(); ++it) {
    if ((*it)->underPoint(point)) {
      return *it;
    }
  }
  return nullptr;
}

void ImageEditorModel::graphicChanged(const QRectF &dirty) const {
  // An empty rectangle becomes a 1×1 one at its corner, so a graphic change always names a place
  // and is never read as a whole-canvas update.
  postModelUpdated(dirty.isEmpty() ? QRectF(dirty.topLeft(), QSizeF(1, 1)) : dirty);
}

void ImageEditorModel::postModelUpdated(const QRectF &dirty) const {
  QVariantMap info;
  if (!dirty.isNull()) {
    info.insert(kChangedRect, dirty);
  }
  NotificationCenter::defaultCenter().post(QString::fromLatin1(ModelUpdated), this, info);
}

}  // namespace vesk
