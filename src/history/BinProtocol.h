#pragma once

#include <QList>
#include <QRectF>

#include "core/CaptureInfo.h"
#include "history/BinItem.h"

namespace vesk {

// What the history asks of the application controller, which implements it. Called on the GUI
// thread, from the history window.
class BinProtocol {
 public:
  virtual ~BinProtocol() = default;

  // The user opens a history image in the image editor.
  virtual void openBinImageInEditor(const CaptureInfo::Ptr &capture) = 0;
  // The user opens a history video in the video preview.
  virtual void openBinVideoInEditor(const CaptureInfo::Ptr &capture) = 0;
  // The user shares a history capture again, as from an editor (update gate, then the share).
  virtual void shareFromBin(const CaptureInfo::Ptr &capture) = 0;
  // The user deletes shared items at their destinations (possibly none); the controller removes
  // each from the history once its destination has deleted it.
  virtual void deleteSharedItems(const QList<BinItem::Ptr> &items) = 0;
  // True when the capture's record says its destination still holds a copy of it although its
  // share did not complete: a delete then goes to the destination as for a shared item.
  virtual bool holdsCopyOnline(const CaptureInfo::Ptr &capture) { return false; }
  // Where the history window shrinks to when it closes (y-up global coordinates); empty: no animation.
  virtual QRectF animationDestFrameNearSun() = 0;
};

}  // namespace vesk
