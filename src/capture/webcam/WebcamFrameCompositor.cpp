/*
 * Wraps another screen capture. After each successful grab it paints a snapshot of the composition
 * over the whole frame while the overlay is shown, without the instructions.
 */
#include "capture/webcam/WebcamFrameCompositor.h"

#include <QPainter>

namespace vesk {

WebcamFrameCompositor::WebcamFrameCompositor(ObjectRef<ScreenCapture> screen,
                                             std::shared_ptr<const WebcamComposition> composition)
    : mScreen(std::move(screen)), mComposition(std::move(composition)) {}

bool WebcamFrameCompositor::captureFrame(CaptureBuffer &buffer, QPoint &origin) {
  if (!mScreen->captureFrame(buffer, origin)) return false;
  // Compositing never fails a capture: without a composition, or when it is hidden, the plain grab
  // still counts as captured.
  if (!mComposition) return true;
  const WebcamComposition::State state = mComposition->snapshot();
  if (!state.shown) return true;
  QImage *frame = buffer.getImageView();
  if (!frame || frame->isNull()) return true;
  QPainter painter(frame);
  WebcamComposition::paint(painter, QRectF(frame->rect()), state, WebcamComposition::Instructions::Leave);
  return true;
}

}  // namespace vesk
