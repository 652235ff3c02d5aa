#pragma once

#include <QString>

class QImage;
class QWidget;

namespace vesk::test {

// Saves what a window shows as "<name>.png" for a person to look at, in $VESK_SCREENSHOT_DIR, or
// else in "screenshots" beside the test program. False when it could not be written.
bool saveScreenshot(QWidget &window, const QString &name);
bool saveScreenshot(const QImage &image, const QString &name);

}  // namespace vesk::test
