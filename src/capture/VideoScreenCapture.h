#pragma once

#include "capture/CaptureSources.h"
#include "capture/OvlRecorderSettings.h"
#include "capturekit/CaptureHandler.h"
#include "capturekit/ObjectRef.h"
#include "capturekit/Recorder.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <expected>

namespace vesk {

class OrvaneSWFCaptureHandler;
class VeskMPEG4CaptureHandler;
class UserDefaults;

// What the recording driver tells its owner (the capture control), on the GUI thread.
class VideoScreenCaptureResponder {
 public:
  virtual ~VideoScreenCaptureResponder() = default;
  // After each recorded frame: the frames recorded so far, missed slots included.
  virtual void updateWithCurrentFrame(int frameCount) = 0;
};

// The recording driver: keeps the four presets, picks one by format name, builds a recorder for a
// rectangle of the screen (writer, screen capture, pointer, capture threads, microphone), and
// starts, pauses, resumes, mutes and stops it. Lives on the GUI thread; the recorder's threads
// reach it only through queued calls, which are dropped once it is gone.
class VideoScreenCapture : public QObject {
  Q_OBJECT
 public:
  VideoScreenCapture(VideoScreenCaptureResponder *responder, UserDefaults &defaults,
                     CaptureSources sources = CaptureSources::system(), QObject *parent = nullptr);
  ~VideoScreenCapture() override;

  // "swf" and "swf*": the resizable SWF preset; "mp4": MPEG-4; "mov": MOV; anything else: unchanged.
  void setCurrentFormat(const QString &format);
  bool wantsConversionToMPEG4() const;
  int screenFrameRate() const;
  QString videoFileName() const;
  bool isRecording() const { return mIsRecording; }
  bool isAudioMuted() const { return mIsAudioMuted; }
  const OvlRecorderSettings *currentSettings() const { return mCurrentRecorderSettings; }

  // Builds and prepares the recorder for `yUpRect` (y-up global points) writing `path`.
  // An error is the text to show the user; nothing is left running or written then.
  std::expected<void, RecordingError> startRecordingWithRect(const QRectF &yUpRect,
                                                             const QString &path);
  // Starts, pauses, resumes a prepared recorder; without one they do nothing.
  void startRecording();
  void pauseRecording();
  void unpauseRecording();
  // Finishes the movie (Keep) or removes it (Discard). A movie whose writing failed is kept cut
  // short as far as it plays; errors name what went wrong when nothing was kept.
  std::expected<FinishedMovie, RecordingError> stopRecording(FinishMode mode = FinishMode::Keep);
  // True once the writer could not write (a full disk): the recording should be stopped.
  bool writerFailed() const;
  // Whether the running recording has sound.
  bool isRecordingSound() const { return mRecordingSound; }

  void setAudioMuted(bool muted);
  void toggleMuteAudio();

  // The recorder's frame notice, on the GUI thread.
  void capturedVideoFrame();

  // The X11 rectangle (device pixels, top-left origin) recorded for a rectangle in y-up global
  // coordinates on a primary screen at `primaryGeometry` (Qt coordinates) scaled by `pixelRatio`.
  static QRect captureRectFor(const QRectF &yUpRect, const QRectF &primaryGeometry, double pixelRatio);

 private:
  std::expected<void, RecordingError> startRecordingWithSettings(OvlRecorderSettings &settings);
  void releaseRecorder();

  VideoScreenCaptureResponder *mParent;
  UserDefaults &mDefaults;
  CaptureSources mSources;
  OvlRecorderSettings mSWFResizeRecorderSettings = OvlRecorderSettings::initForSWFResize();
  OvlRecorderSettings mMPEG4RecorderSettings = OvlRecorderSettings::initForMPEG4();
  OvlRecorderSettings mMOVRecorderSettings = OvlRecorderSettings::initForMOV();
  OvlRecorderSettings *mCurrentRecorderSettings = nullptr;
  // The settings of the recording being built or run: a copy, so that a microphone that fails once
  // does not switch sound off for later recordings.
  OvlRecorderSettings mRecordingSettings;

  ObjectRef<Recorder> mRecorder;
  ObjectRef<OrvaneSWFCaptureHandler> mSWFHandler;
  ObjectRef<VeskMPEG4CaptureHandler> mMPEG4Handler;
  bool mIsRecording = false;
  bool mIsAudioMuted = false;
  bool mRecordingSound = false;
};

}  // namespace vesk
