#pragma once

#include "widgets/AttachedWindowGeometry.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace vesk {

// Which side of the video button the sound-input chooser opens on (y-up global coordinates, y up):
// above the button unless its top would pass the top of the visible frame, then below; extending
// to the right instead of centred when a centred chooser would start left of the visible frame.
namespace AudioPopOverPlacement {

AttachedSide sideForButtonCentre(QPointF buttonCentreOnScreen, QSizeF chooserSize, double viewMargin,
                                 double arrowHeight, const QRectF &visibleFrame);

}  // namespace AudioPopOverPlacement
}  // namespace vesk
