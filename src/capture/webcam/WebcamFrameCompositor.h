#pragma once

#include "capture/webcam/WebcamComposition.h"
#include "capturekit/ObjectRef.h"
#include "capturekit/ScreenCapture.h"

#include <memory>

namespace vesk {

// Puts the webcam overlay into the movie: after the screen is grabbed into a frame, paints the
// overlay's composition into it while the overlay is on (the frame is exactly the overlay's
// rectangle). The movie thus shows the camera as composed by the program, whether or not the
// window system lets the overlay window reach the screen grab. Capture thread.
class WebcamFrameCompositor : public ScreenCapture {
 public:
  WebcamFrameCompositor(ObjectRef<ScreenCapture> screen, std::shared_ptr<const WebcamComposition> composition);

  tagHVNImageFormat format() const override { return mScreen->format(); }
  void prepare() override { mScreen->prepare(); }
  ObjectRef<CaptureBuffer> makeBuffer() override { return mScreen->makeBuffer(); }
  bool captureFrame(CaptureBuffer &buffer, QPoint &origin) override;

 private:
  ObjectRef<ScreenCapture> mScreen;
  std::shared_ptr<const WebcamComposition> mComposition;
};

}  // namespace vesk
