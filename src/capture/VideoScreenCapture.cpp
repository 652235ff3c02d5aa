/*
 * Builds and runs one screen recorder at a time on the GUI thread. setCurrentFormat points
 * mCurrentRecorderSettings at one of the presets. startRecordingWithRect copies that preset, turns
 * the y-up rectangle into device pixels and has startRecordingWithSettings assemble the writer
 * handler, recorder, capture position, screen and cursor capture thread and optional microphone;
 * any failure releases all of it. startRecording, pauseRecording and unpauseRecording then drive
 * the prepared recorder, and stopRecording keeps or discards the movie and releases everything.
 * Frame notices from the recorder's threads are posted to the GUI thread through a QPointer guard
 * and passed on to the responder as frame counts.
 */
#include "capture/VideoScreenCapture.h"

#include "capture/OrvaneSWFCaptureHandler.h"
#include "capture/VeskMPEG4CaptureHandler.h"
#include "capturekit/HVNException.h"
#include "capturekit/PartialMovieFile.h"
#include "capturekit/ScreenCaptureThread.h"
#include "capturekit/SetupException.h"
#include "core/DefaultsKeys.h"
#include "log/HVLog.h"
#include "platform/MainThread.h"
#include "platform/ScreenGeometry.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <cmath>

namespace vesk {
namespace {

// Key in the user defaults whose stored object is handed unchanged to the SWF writer.
constexpr const char *kSWFControllerHeight = "SWFControllerHeight";

}  // namespace

VideoScreenCapture::VideoScreenCapture(VideoScreenCaptureResponder *responder, UserDefaults &defaults,
                                       CaptureSources sources, QObject *parent)
    : QObject(parent), mParent(responder), mDefaults(defaults), mSources(std::move(sources)) {}

VideoScreenCapture::~VideoScreenCapture() {
  // A recorder still alive at destruction has its movie discarded, not kept.
  if (mRecorder) stopRecording(FinishMode::Discard);
}

void VideoScreenCapture::setCurrentFormat(const QString &format) {
  // "swf*" selects the same preset as "swf". Any other unknown name leaves the previous choice in
  // place, which is still null if no format was ever set.
  if (format == QLatin1String("swf") || format == QLatin1String("swf*"))
    mCurrentRecorderSettings = &mSWFResizeRecorderSettings;
  else if (format == QLatin1String("mp4"))
    mCurrentRecorderSettings = &mMPEG4RecorderSettings;
  else if (format == QLatin1String("mov"))
    mCurrentRecorderSettings = &mMOVRecorderSettings;
}

// Compares pointers, so only the "mp4" preset asks for conversion; a recording is compared against
// the preset chosen now, not the copy it was started with.
bool VideoScreenCapture::wantsConversionToMPEG4() const {
  return mCurrentRecorderSettings == &mMPEG4RecorderSettings;
}

int VideoScreenCapture::screenFrameRate() const {
  // Reads 0 until a format has been chosen.
  return mCurrentRecorderSettings ? int(mCurrentRecorderSettings->screenFrameRate) : 0;
}

QString VideoScreenCapture::videoFileName() const { return mRecordingSettings.outputFileName; }

QRect VideoScreenCapture::captureRectFor(const QRectF &yUpRect, const QRectF &primaryGeometry,
                                         double pixelRatio) {
  // Only the position goes through yUpToQt; the size comes from yUpRect itself. At ratio 2, x 10.3
  // gives lround(20.6) = 21, and width 300.7 gives int(601.4) = 601.
  const QRectF qt = ScreenGeometry::yUpToQt(yUpRect, primaryGeometry);
  // Edges to the nearest pixel, sizes cut to whole pixels: 300.7 x 200.9 points record 300 x 200.
  return {int(std::lround(qt.x() * pixelRatio)), int(std::lround(qt.y() * pixelRatio)),
          int(yUpRect.width() * pixelRatio), int(yUpRect.height() * pixelRatio)};
}

std::expected<void, RecordingError> VideoScreenCapture::startRecordingWithRect(
    const QRectF &yUpRect, const QString &path) {
  if (!mCurrentRecorderSettings)
    return recordingFailure(RecordingError::Kind::Unsupported,
                            QStringLiteral("No video format was chosen."));
  // A recorder left by an earlier set-up is discarded before its settings are overwritten.
  if (mRecorder) stopRecording(FinishMode::Discard);
  mRecordingSettings = *mCurrentRecorderSettings;
  mRecordingSettings.outputFileName = path;
  const QScreen *primary = QGuiApplication::primaryScreen();
  // Without a primary screen, an empty geometry and a ratio of 1.0 are used.
  const QRectF primaryGeometry = primary ? QRectF(primary->geometry()) : QRectF();
  mRecordingSettings.screenCaptureRect =
      captureRectFor(yUpRect, primaryGeometry, primary ? primary->devicePixelRatio() : 1.0);
  // A recording cut earlier left its unfinished file behind; nobody holds it any more, and it is
  // kept as a capture of its own.
  PartialMovieFile::keepAbandoned(QFileInfo(path).absolutePath());
  std::expected<void, RecordingError> started;
  // The capture kit's constructors report a device or file they cannot open by SetupException.
  try {
    started = startRecordingWithSettings(mRecordingSettings);
  } catch (const HVNException &e) {
    // The code in what() is for the log; the user reads the message alone.
    HVLogWithPrefix(LogCategory::Error, "Recording set-up failed: %s", e.what());
    started =
        recordingFailure(RecordingError::Kind::SetupFailed, QString::fromStdString(e.message()));
  }
  // startRecordingWithSettings can fail after it has already stored a handler and a recorder (for
  // example an unsupported cursor method), so releaseRecorder clears those parts before the error
  // is returned.
  if (!started) {
    HVLogWithPrefix(LogCategory::Error, "Recording not set up: %s",
                    qUtf8Printable(started.error().text));
    releaseRecorder();
  }
  return started;
}

std::expected<void, RecordingError> VideoScreenCapture::startRecordingWithSettings(
    OvlRecorderSettings &settings) {
  const QRect rect = settings.screenCaptureRect;
  // A negative size is clamped to 0 before the unsigned cast, so it is refused instead of wrapping
  // to a huge value.
  const auto width = std::uint32_t(std::max(rect.width(), 0));
  const auto height = std::uint32_t(std::max(rect.height(), 0));
  if (width == 0 || height == 0)
    return recordingFailure(RecordingError::Kind::Unsupported,
                            QStringLiteral("Illegal Screen capture selection."));
  settings.screenPixelFormat = HVNPixelFormat::BGRA;
  const tagHVNImageFormat format{width, height, settings.screenPixelFormat, 4};
  const std::string output = settings.outputFileName.toStdString();

  // Frame notices reach the GUI thread without waiting; a late one finds no recorder and is dropped.
  auto notice = [guard = QPointer<VideoScreenCapture>(this)] {
    MainThread::run([guard] {
      if (guard) guard->capturedVideoFrame();
    });
  };
  ObjectRef<CaptureHandler> handler;
  // The SWF flag wins over realtimeProcessing. When neither is set, no handler or recorder is
  // made.
  if (settings.screenCaptureToSWF) {
    mSWFHandler = makeObject<OrvaneSWFCaptureHandler>(output, width, height, settings.screenKeyFrameRate,
                                                      settings.screenPixelFormat, notice,
                                                      mDefaults.objectForKey(QLatin1String(kSWFControllerHeight)));
    handler = mSWFHandler;
  } else if (settings.realtimeProcessing) {
    mMPEG4Handler = makeObject<VeskMPEG4CaptureHandler>(output, width, height, settings.screenCodecType,
                                                        settings.screenCodecQuality, settings.screenKeyFrameRate,
                                                        settings.screenPixelFormat, notice);
    mMPEG4Handler->setAudioCodecType(settings.audioCodecType);
    handler = mMPEG4Handler;
  } else {
    return recordingFailure(RecordingError::Kind::Unsupported,
                            QStringLiteral("Illegal recorder settings."));
  }
  // The recorder exists before the capture-method, cursor and thread checks below, so those
  // failures leave it set for the caller to release.
  mRecorder = makeObject<Recorder>(handler);

  ObjectRef<CapturePosition> position;
  // Following the mouse uses the main screen's rectangle (empty when no source is given) and the
  // frame size; otherwise capture stays at the rectangle's top-left.
  if (settings.followMouse)
    position = makeObject<FollowCursorPosition>(mSources.mainScreen ? mSources.mainScreen() : QRect(), int(width), int(height));
  else
    position = makeObject<CapturePosition>(rect.topLeft());
  if (settings.screenCaptureMethod != 0)
    return recordingFailure(RecordingError::Kind::Unsupported,
                            QStringLiteral("Illegal Screen capture selection."));
  ObjectRef<ScreenCapture> screen = mSources.screen(format, position);
  ObjectRef<CursorCapture> cursor;
  // Method 1 takes the cursor capture from the sources, null when none is given; 0 records no
  // pointer; any other value is refused.
  if (settings.cursorCaptureMethod == 1) cursor = mSources.cursor ? mSources.cursor() : nullptr;
  else if (settings.cursorCaptureMethod != 0)
    return recordingFailure(RecordingError::Kind::Unsupported,
                            QStringLiteral("Illegal mouse capture selection."));
  if (settings.numThreads != 2)
    return recordingFailure(RecordingError::Kind::Unsupported,
                            QStringLiteral("Illegal threads selection."));
  mRecorder->addVideoInput(
      makeObject<ScreenCaptureThread>(screen, cursor, settings.screenFrameRate, settings.screenNumberOfBuffers));

  // Reset here so that isRecordingSound describes only this recording.
  mRecordingSound = false;
  if (settings.audioEnable && mSources.audio) {
    HVLogWithPrefix(LogCategory::Verbose, "Trying to select preferred microphone device...");
    const AudioStreamFormat sound{settings.audioSampleRate, settings.audioNumChannels};
    ObjectRef<AudioInput> audio = mSources.audio(mDefaults.stringForKey(QLatin1String(OvlUDAudioDeviceID)), sound);
    try {
      // A null input from the sources means no sound without an error; open() can throw
      // SetupException, which is caught below.
      if (audio) audio->open();
      if (audio) {
        mRecorder->addAudioInput(audio);
        mRecordingSound = true;
      }
    } catch (const SetupException &e) {
      // No microphone is no reason not to record: this recording goes without sound.
      HVLogWithPrefix(LogCategory::Verbose, "Recording without sound: %s", e.what());
      settings.audioEnable = false;
    }
  }
  // The recorder's own preparation result becomes the set-up result.
  return mRecorder->prepareRecording();
}

void VideoScreenCapture::releaseRecorder() {
  // Works with or without a recorder; clearing both flags makes isRecording and isRecordingSound
  // read false afterwards.
  if (mRecorder) mRecorder->stopRecording(FinishMode::Discard);
  mRecorder.reset();
  mSWFHandler.reset();
  mMPEG4Handler.reset();
  mIsRecording = false;
  mRecordingSound = false;
}

void VideoScreenCapture::startRecording() {
  // Only a Prepared recorder starts, so calling this again after a start or a pause does nothing.
  if (!mRecorder || mRecorder->state() != Recorder::State::Prepared) return;
  mRecorder->startRecording();
  mIsRecording = true;
}

void VideoScreenCapture::pauseRecording() {
  if (!mRecorder) return;
  mRecorder->pauseRecording();
  mIsRecording = false;
}

void VideoScreenCapture::unpauseRecording() {
  // Only a Paused recorder resumes; a running or merely prepared one is left alone.
  if (!mRecorder || mRecorder->state() != Recorder::State::Paused) return;
  mIsRecording = true;
  mRecorder->unpauseRecording();
}

std::expected<FinishedMovie, RecordingError> VideoScreenCapture::stopRecording(FinishMode mode) {
  if (!mRecorder)
    return recordingFailure(RecordingError::Kind::NotPrepared,
                            QStringLiteral("Nothing is being recorded."));
  ObjectRef<Recorder> recorder = mRecorder;
  auto finished = recorder->stopRecording(mode);
  // Missed frame slots are logged as repeated frames.
  if (recorder->missedFrames() > 0)
    HVLogWithPrefix(LogCategory::Verbose, "Recording repeated %lld frames", static_cast<long long>(recorder->missedFrames()));
  releaseRecorder();
  return finished;
}

bool VideoScreenCapture::writerFailed() const {
  return (mSWFHandler && mSWFHandler->failed()) || (mMPEG4Handler && mMPEG4Handler->failed());
}

void VideoScreenCapture::setAudioMuted(bool muted) {
  // Only muting reaches the live handlers; passing false changes just the flag, and the handlers
  // stay muted until toggleMuteAudio.
  if (muted) {
    if (mSWFHandler) mSWFHandler->setMute(true);
    if (mMPEG4Handler) mMPEG4Handler->setMute(true);
  }
  mIsAudioMuted = muted;
}

void VideoScreenCapture::toggleMuteAudio() {
  // The toggle follows the stored flag, not the handlers' own state.
  const bool muted = !mIsAudioMuted;
  if (mSWFHandler) mSWFHandler->setMute(muted);
  if (mMPEG4Handler) mMPEG4Handler->setMute(muted);
  mIsAudioMuted = muted;
}

void VideoScreenCapture::capturedVideoFrame() {
  // A notice arriving after the recorder was released is dropped here.
  if (!mRecorder) return;
  std::int64_t count = 0;
  if (mSWFHandler) count = mSWFHandler->getVideoFrameCount(true);
  else if (mMPEG4Handler) count = mMPEG4Handler->getVideoFrameCount(true);
  // The count is narrowed from 64 bits to int; there is no responder when null was passed.
  if (mParent) mParent->updateWithCurrentFrame(int(count));
}

}  // namespace vesk
