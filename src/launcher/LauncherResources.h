#pragma once

namespace vesk::LauncherResources {

// Makes the launcher's artwork (":/images/...") and configuration (":/launcher/...") available;
// cheap after the first call. Any thread before the GUI starts, else the GUI thread.
void ensureLoaded();

}  // namespace vesk::LauncherResources
