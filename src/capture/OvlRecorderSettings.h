/*
 * Adds preset factories and a resizable-SWF flag to the recorder settings; only initForSWFResize
 * sets the flag, so isSWFResizable is false for every other preset.
 */
#pragma once

#include "capturekit/RecorderSettings.h"

namespace vesk {

// The program's four recording presets.
class OvlRecorderSettings : public RecorderSettings {
 public:
  static OvlRecorderSettings initForSWF();
  static OvlRecorderSettings initForSWFResize();
  static OvlRecorderSettings initForMPEG4();
  static OvlRecorderSettings initForMOV();

  bool isSWFResizable() const { return mSWFIsResizable; }

 private:
  bool mSWFIsResizable = false;
};

}  // namespace vesk
