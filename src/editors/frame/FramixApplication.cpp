/*
 * Finds Framix's desktop entry with QStandardPaths::locate, which answers empty when no
 * applications folder holds it.
 */
#include "editors/frame/FramixApplication.h"

#include <QStandardPaths>

namespace vesk::FramixApplication {

QString desktopEntryPath() {
  return QStandardPaths::locate(QStandardPaths::ApplicationsLocation, QString::fromLatin1(kDesktopEntry));
}

}  // namespace vesk::FramixApplication
