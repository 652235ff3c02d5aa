/*
 * Builds the production set of capture factories: each member of CaptureSources is filled with a
 * lambda that makes the concrete screen, pointer or sound object only when a recording calls it,
 * so nothing is opened here.
 */
#include "capture/CaptureSources.h"

#include "capturekit/FullFrameCapture.h"
#include "capturekit/PulseAudioInput.h"

#include <QGuiApplication>
#include <QScreen>

namespace vesk {

CaptureSources CaptureSources::system() {
  CaptureSources sources;
  sources.screen = [](const tagHVNImageFormat &format, ObjectRef<CapturePosition> position) -> ObjectRef<ScreenCapture> {
    return makeObject<FullFrameCapture>(format, std::move(position));
  };
  sources.cursor = []() -> ObjectRef<CursorCapture> { return makeObject<XFixesCursorCapture>(); };
  sources.audio = [](const QString &deviceID, const AudioStreamFormat &format) -> ObjectRef<AudioInput> {
    return makeObject<PulseAudioInput>(deviceID, format);
  };
  sources.mainScreen = [] {
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) return QRect();
    const QRect geometry = screen->geometry();
    const double ratio = screen->devicePixelRatio();
    // Origin and size are both scaled by the display's ratio; a 1920x1080 primary at (0,0) with
    // ratio 2 gives QRect(0,0,3840,2160), and no primary screen gives an empty rectangle.
    return QRect(QPoint(int(geometry.x() * ratio), int(geometry.y() * ratio)), geometry.size() * ratio);
  };
  return sources;
}

}  // namespace vesk
