#pragma once

#include "capturekit/AudioInput.h"
#include "capturekit/CapturePosition.h"
#include "capturekit/ObjectRef.h"
#include "capturekit/ScreenCapture.h"

#include <QString>

#include <functional>

namespace vesk {

// Where a recording's pictures and sound come from. The program uses the X screen, the XFixes
// pointer and PulseAudio; tests put in synthetic sources.
struct CaptureSources {
  // The screen capture of a rectangle of `format`'s size at `position`.
  std::function<ObjectRef<ScreenCapture>(const tagHVNImageFormat &format, ObjectRef<CapturePosition> position)> screen;
  // The pointer drawn into each frame; null for none.
  std::function<ObjectRef<CursorCapture>()> cursor;
  // A sound input from the source named `deviceID` (empty: the default source).
  std::function<ObjectRef<AudioInput>(const QString &deviceID, const AudioStreamFormat &format)> audio;
  // The main screen in X11 root coordinates (a recording that follows the pointer stays on it).
  std::function<QRect()> mainScreen;

  // X11 screen and pointer, PulseAudio sound.
  static CaptureSources system();
};

}  // namespace vesk
