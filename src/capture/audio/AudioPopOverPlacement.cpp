/*
 * Tests, in y-up coordinates, whether the chooser's top above the button would pass the visible
 * frame's top, and whether a centred chooser would start left of the frame.
 */
#include "capture/audio/AudioPopOverPlacement.h"

namespace vesk::AudioPopOverPlacement {

AttachedSide sideForButtonCentre(QPointF ps, QSizeF v, double m, double a, const QRectF &vf) {
  const double centredLeft = ps.x() - (m + v.width()) / 2;
  const double topWhenAbove = ps.y() + a + 10 + m + v.height();
  const bool startsLeftOfFrame = centredLeft < vf.x();
  if (topWhenAbove > vf.y() + vf.height())
    return startsLeftOfFrame ? AttachedSide::BelowRightward : AttachedSide::Below;
  return startsLeftOfFrame ? AttachedSide::AboveRightward : AttachedSide::Above;
}

}  // namespace vesk::AudioPopOverPlacement
