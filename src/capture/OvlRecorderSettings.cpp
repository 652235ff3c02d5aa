/*
 * Builds the four presets from one shared base of 10 fps screen capture with 22,050 Hz, 16-bit
 * mono PCM audio; each preset overrides only the fields that differ.
 */
#include "capture/OvlRecorderSettings.h"

namespace vesk {
namespace {

OvlRecorderSettings common() {
  OvlRecorderSettings s;
  s.screenFrameRate = 10.0f;
  s.screenCaptureMethod = 0;
  s.audioCodecType = QTCodec::PCM;
  s.audioSampleRate = 22050;
  s.audioBitDepth = 16;
  s.audioNumChannels = 1;
  return s;
}

}  // namespace

OvlRecorderSettings OvlRecorderSettings::initForSWF() {
  OvlRecorderSettings s = common();
  s.screenCaptureToSWF = true;
  return s;
}

OvlRecorderSettings OvlRecorderSettings::initForSWFResize() {
  // Starts from the SWF preset, so the two differ only in the resizable flag.
  OvlRecorderSettings s = initForSWF();
  s.mSWFIsResizable = true;
  return s;
}

OvlRecorderSettings OvlRecorderSettings::initForMPEG4() {
  OvlRecorderSettings s = common();
  s.screenCaptureToSWF = false;
  s.realtimeProcessing = true;
  s.screenCodecType = QTCodec::H264;
  s.screenCodecQuality = 768;
  s.screenKeyFrameRate = 10;
  return s;
}

OvlRecorderSettings OvlRecorderSettings::initForMOV() {
  OvlRecorderSettings s = common();
  s.screenCaptureToSWF = false;
  s.realtimeProcessing = true;
  s.screenCodecType = QTCodec::H264;
  // Unlike the MPEG-4 preset, audio is AAC, and codec quality and key frame rate keep their base
  // values.
  s.audioCodecType = QTCodec::AAC;
  return s;
}

}  // namespace vesk
