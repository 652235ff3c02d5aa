/*
 * Marks a top-level window to be skipped by taskbars and pagers through an X11 hint, and logs
 * rather than fails when the hint cannot be set.
 */
#include "widgets/TaskbarEntry.h"

#include "log/HVLog.h"
#include "platform/X11Access.h"
#include "platform/X11WindowHints.h"

#include <QWidget>

namespace vesk::TaskbarEntry {

void keepOff(QWidget &window) {
  if (window.windowFlags().testFlag(Qt::X11BypassWindowManagerHint) ||
      window.internalWinId() == 0 || !X11Access::isAvailable())
    return;
  // A failure only writes a log line naming the window; the window is still shown.
  if (const auto kept = X11WindowHints::skipTaskbarAndPager(window.internalWinId()); !kept)
    HVLogWithPrefix(LogCategory::UI, "%s: not kept off the taskbar: %s",
                    qPrintable(window.objectName()), qPrintable(kept.error()));
}

}  // namespace vesk::TaskbarEntry
