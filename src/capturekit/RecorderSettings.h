#pragma once

#include "capturekit/HVNImage.h"
#include "capturekit/RealTimeQTCapture.h"

#include <QRect>
#include <QString>

#include <cstdint>

namespace vesk {

// Everything the recording driver needs to build a recorder: what to record, how often, in which
// format and with which sound. Values not set by a preset keep these defaults.
class RecorderSettings {
 public:
  virtual ~RecorderSettings() = default;

  float screenFrameRate = 10.0f;            // frames per second
  bool screenCaptureToSWF = true;           // SWF writer; otherwise the QuickTime writer
  bool realtimeProcessing = false;          // QuickTime writer, encoding as frames arrive
  std::uint32_t screenCodecType = QTCodec::H264;
  std::uint32_t screenCodecQuality = 512;   // QuickTime's scale: 512 normal, 768 high
  long screenKeyFrameRate = 0;              // frames between key frames; 0: one per 10 s
  int screenCaptureMethod = 0;              // 0: full frames (the only method)
  std::uint32_t audioCodecType = QTCodec::PCM;
  int audioSampleRate = 22050;              // Hz
  int audioBitDepth = 16;
  int audioNumChannels = 1;
  bool followMouse = false;
  int cursorCaptureMethod = 1;              // 0: no pointer; 1: the system pointer
  int numThreads = 2;                       // 2: grab and write on separate threads
  int screenNumberOfBuffers = 0;             // 0: a quarter second of frames, at least 4
  bool audioEnable = true;
  std::uint32_t screenPixelFormat = HVNPixelFormat::BGRA;
  QString outputFileName;
  QRect screenCaptureRect;                  // X11 device pixels, top-left origin
};

}  // namespace vesk
