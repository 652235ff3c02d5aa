#include "launcher/LauncherResources.h"

#include <QtGlobal>

// The art lives in a static library; referencing its initialiser keeps the linker from dropping it.
static void initLauncherArt() { Q_INIT_RESOURCE(launcher); }

namespace vesk::LauncherResources {

void ensureLoaded() {
  static const bool loaded = (initLauncherArt(), true);
  Q_UNUSED(loaded);
}

}  // namespace vesk::LauncherResources
