#include "capture/CaptureSources.h"

#include "capturekit/PulseAudioInput.h"
#include "capturekit/SetupException.h"

namespace vesk {

CaptureSources CaptureSources::system() {
  CaptureSources sources;
  sources.screen = [](const tagHVNImageFormat &, ObjectRef<CapturePosition>) -> ObjectRef<ScreenCapture> {
    throw SetupException("Screen capture is not available", 0);
  };
  sources.audio = [](const QString &deviceID, const AudioStreamFormat &format) -> ObjectRef<AudioInput> {
    return makeObject<PulseAudioInput>(deviceID, format);
  };
  return sources;
}

}  // namespace vesk
