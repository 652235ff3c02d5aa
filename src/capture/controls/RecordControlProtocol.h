#pragma once

namespace vesk {

// What the record bar asks of the capture control. Called on the GUI thread from the bar's buttons
// and while it re-derives its controls.
class RecordControlProtocol {
 public:
  virtual ~RecordControlProtocol() = default;
  virtual void togglePlayPauseRecording() = 0;   // pause, or resume a paused recording
  virtual void stopRecording() = 0;              // stop and keep the movie
  virtual void cancelRecording() = 0;            // stop and discard the movie
  virtual void redoRecording() = 0;              // discard it and select again
  virtual void toggleMuteAudio() = 0;            // switch the microphone off or on
  // Whether the webcam overlay may be offered now; `report` logs the reason for a refusal.
  virtual bool canUseWebcam(bool report) = 0;
  virtual void toggleWebcam() = 0;
  virtual bool webcamOn() = 0;
  virtual bool nowCountingDown() = 0;            // the countdown runs: nothing is recorded yet
  virtual bool nowTransitioning() = 0;           // the webcam overlay fades in or out
};

}  // namespace vesk
