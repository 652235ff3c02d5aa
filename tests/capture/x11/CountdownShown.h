#pragma once

#include <QString>

#include "capture/CaptureControl.h"
#include "capture/frame/RecordingFrameController.h"
#include "capture/frame/VideoCountdownView.h"

namespace vesk::test {

// The number the recording frame's countdown shows: empty before its first step, and once the
// countdown has ended and taken its window with it. The countdown keeps time by the clock, so on
// a loaded machine a number can pass between two looks: a test waits for a number, not this one.
inline QString shownCountdownNumber(const CaptureControl &control) {
  const RecordingFrameController *frame = control.recordingFrame();
  const VideoCountdownView *view = frame != nullptr ? frame->countdownView() : nullptr;
  return view != nullptr ? view->number() : QString();
}

}  // namespace vesk::test
