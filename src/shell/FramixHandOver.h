#pragma once

#include <QString>
#include <expected>

#include "core/CaptureInfo.h"
#include "shell/DesktopEntryLauncher.h"

namespace vesk {

// Hands a capture to the editing application Framix: a copy of the capture file goes into the
// folder beside Framix's autosave folder, named after the capture's title, and Framix's desktop
// entry opens it. The capture's own file is never moved, so a history item keeps its media and an
// editor whose hand-over fails still has its file. GUI thread (starts a program).
class FramixHandOver {
 public:
  // Framix's preference naming its autosave folder; the copy goes to that folder's parent.
  static inline const QString kAutosaveFolderKey = QStringLiteral("autosaveFolderLocation");

  // The parent of Framix's autosave folder, or the user's Pictures folder when Framix has none (or
  // its preferences cannot be read).
  static QString destinationFolder();
  // Copies the capture's file into destinationFolder() under a free name made from its title and
  // opens the copy with the desktop entry at `desktopEntryPath`. The copy's path; on failure an
  // error, and no copy is left behind.
  static std::expected<QString, OpenWithError> openCapture(const CaptureInfo &capture,
                                                           const QString &desktopEntryPath);
};

}  // namespace vesk
