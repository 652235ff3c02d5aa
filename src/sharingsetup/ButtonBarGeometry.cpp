#include "sharingsetup/ButtonBarGeometry.h"

#include <algorithm>
#include <cmath>

namespace vesk {

int ButtonBarGeometry::requestedWidth(int count) { return std::max(kStep * count + 50, 185); }

bool ButtonBarGeometry::withinDeadZone(QPointF delta) {
  const auto dx = static_cast<long long>(std::trunc(delta.x()));
  const auto dy = static_cast<long long>(std::trunc(delta.y()));
  return std::abs(dx) <= kDeadZone && std::abs(dy) <= kDeadZone;
}

ButtonBarGeometry::DragLayout ButtonBarGeometry::dragLayout(int count, int dragged, double imageX) {
  DragLayout layout;
  int slot = 0;
  for (int i = 0; i < count; ++i) {
    if (i == dragged) {
      layout.slots.append(-1);
      continue;
    }
    // The first slot the image lies over stays free for it.
    if (dragged >= 0 && layout.destinationIndex < 0 && kStep * slot - 13 < imageX &&
        imageX < kStep * slot + 33) {
      layout.destinationIndex = slot;
      ++slot;
    }
    layout.slots.append(slot++);
  }
  // Past the last slot: the dragged button goes to the end.
  if (dragged >= 0 && layout.destinationIndex < 0) {
    layout.destinationIndex = count - 1;
    ++slot;
  }
  layout.newButtonSlot = newButtonSlot(slot);
  return layout;
}

}  // namespace vesk
