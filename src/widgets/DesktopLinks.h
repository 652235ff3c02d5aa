#pragma once

#include <QString>
#include <QUrl>

namespace vesk {

// The one way the program opens a link or a file the user asked for: through the desktop's opener
// (DesktopOpener), and, when nothing opened, an application-modal alert that says so and shows the
// address or the file's path, selectable, to open by hand. A browser or viewer that had the target
// and ended in failure later (DesktopOpener::Error::Kind::EndedLater) is only logged. Each returns
// at once. Any thread: the opener runs and the alert shows on the GUI thread.
namespace DesktopLinks {

// A web page in the user's browser; the alert is "No Web Browser".
void openWebPage(const QUrl &url);
// A file with the program the desktop gives its type; the alert is "File Not Opened".
void openFile(const QString &path);

}  // namespace DesktopLinks
}  // namespace vesk
