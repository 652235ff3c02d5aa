#include "capture/VideoScreenCapture.h"

#include "capture/OrvaneSWFCaptureHandler.h"
#include "capture/VeskMPEG4CaptureHandler.h"
#include "capturekit/HVLog.h"
#include "capturekit/HVNException.h"
#include "capturekit/PartialMovieFile.h"
#include "capturekit/ScreenCaptureThread.h"
#include "capturekit/SetupException.h"
#include "core/DefaultsKeys.h"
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

constexpr const char *kSWFControllerHeight = "SWFControllerHeight";

}  // namespace

VideoScreenCapture::VideoScreenCapture(VideoScreenCaptureResponder *responder, UserDefaults &defaults,
                                       CaptureSources sources, QObject *parent)
    : QObject(parent), mParent(responder), mDefaults(defaults), mSources(std::move(sources)) {}

VideoScreenCapture::~VideoScreenCapture() {
  if (m_Recorder) stopRecording(FinishMode::Discard);
}

void VideoScreenCapture::setCurrentFormat(const QString &format) {
  if (format == QLatin1String("swf") || format == QLatin1String("swf*"))
    m_CurrentRecorderSettings = &m_SWFResizeRecorderSettings;
  else if (format == QLatin1String("mp4"))
    m_CurrentRecorderSettings = &m_MPEG4RecorderSettings;
  else if (format == QLatin1String("mov"))
    m_CurrentRecorderSettings = &m_MOVRecorderSettings;
}

bool VideoScreenCapture::wantsConversionToMPEG4() const {
  return m_CurrentRecorderSettings == &m_MPEG4RecorderSettings;
}

int VideoScreenCapture::screenFrameRate() const {
  return m_CurrentRecorderSettings ? int(m_CurrentRecorderSettings->screenFrameRate) : 0;
}

QString VideoScreenCapture::videoFileName() const { return mRecordingSettings.outputFileName; }

QRect VideoScreenCapture::captureRectFor(const QRectF &yUpRect, const QRectF &primaryGeometry,
                                         double pixelRatio) {
  const QRectF qt = ScreenGeometry::yUpToQt(yUpRect, primaryGeometry);
  // Edges to the nearest pixel, sizes cut to whole pixels: 300.7 x 200.9 points record 300 x 200.
  return {int(std::lround(qt.x() * pixelRatio)), int(std::lround(qt.y() * pixelRatio)),
          int(yUpRect.width() * pixelRatio), int(yUpRect.height() * pixelRatio)};
}

std::expected<void, QString> VideoScreenCapture::startRecordingWithRect(const QRectF &yUpRect,
                                                                        const QString &path) {
  if (!m_CurrentRecorderSettings) return std::unexpected(QStringLiteral("No video format was chosen."));
  if (m_Recorder) stopRecording(FinishMode::Discard);
  mRecordingSettings = *m_CurrentRecorderSettings;
  mRecordingSettings.outputFileName = path;
  const QScreen *primary = QGuiApplication::primaryScreen();
  const QRectF primaryGeometry = primary ? QRectF(primary->geometry()) : QRectF();
  mRecordingSettings.screenCaptureRect =
      captureRectFor(yUpRect, primaryGeometry, primary ? primary->devicePixelRatio() : 1.0);
  // A recording cut earlier left its unfinished file behind; nobody holds it any more, and it is
  // kept as a capture of its own.
  PartialMovieFile::keepAbandoned(QFileInfo(path).absolutePath());
  try {
    startRecordingWithSettings(mRecordingSettings);
  } catch (const HVNException &e) {
    HVLogWithPrefix(LogCategory::Error, "Recording not set up: %s", e.what());
    releaseRecorder();
    return std::unexpected(QString::fromUtf8(e.what()));
  }
  return {};
}

void VideoScreenCapture::startRecordingWithSettings(OvlRecorderSettings &settings) {
  const QRect rect = settings.screenCaptureRect;
  const auto width = std::uint32_t(std::max(rect.width(), 0));
  const auto height = std::uint32_t(std::max(rect.height(), 0));
  if (width == 0 || height == 0) throw HVNException("Illegal Screen capture selection.");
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
    throw HVNException("Illegal recorder settings.");
  }
  m_Recorder = makeObject<Recorder>(handler);

  ObjectRef<CapturePosition> position;
  if (settings.followMouse)
    position = makeObject<FollowCursorPosition>(mSources.mainScreen ? mSources.mainScreen() : QRect(), int(width), int(height));
  else
    position = makeObject<CapturePosition>(rect.topLeft());
  if (settings.screenCaptureMethod != 0) throw HVNException("Illegal Screen capture selection.");
  ObjectRef<ScreenCapture> screen = mSources.screen(format, position);
  ObjectRef<CursorCapture> cursor;
  if (settings.cursorCaptureMethod == 1) cursor = mSources.cursor ? mSources.cursor() : nullptr;
  else if (settings.cursorCaptureMethod != 0) throw HVNException("Illegal mouse capture selection.");
  if (settings.numThreads != 2) throw HVNException("Illegal threads selection.");
  m_Recorder->addVideoInput(
      makeObject<ScreenCaptureThread>(screen, cursor, settings.screenFrameRate, settings.screenNumberOfBuffers));

  m_RecordingSound = false;
  if (settings.audioEnable && mSources.audio) {
    HVLogWithPrefix(LogCategory::Verbose, "Trying to select preferred microphone device...");
    const AudioStreamFormat sound{settings.audioSampleRate, settings.audioNumChannels};
    ObjectRef<AudioInput> audio = mSources.audio(mDefaults.stringForKey(QLatin1String(OvlUDAudioDeviceID)), sound);
    try {
      if (audio) audio->open();
      if (audio) {
        m_Recorder->addAudioInput(audio);
        m_RecordingSound = true;
      }
    } catch (const SetupException &e) {
      // No microphone is no reason not to record: this recording goes without sound.
      HVLogWithPrefix(LogCategory::Verbose, "Recording without sound: %s", e.what());
      settings.audioEnable = false;
    }
  }
  m_Recorder->prepareRecording();
}

void VideoScreenCapture::releaseRecorder() {
  if (m_Recorder) m_Recorder->stopRecording(FinishMode::Discard);
  m_Recorder.reset();
  mSWFHandler.reset();
  mMPEG4Handler.reset();
  m_IsRecording = false;
  m_RecordingSound = false;
}

void VideoScreenCapture::startRecording() {
  if (!m_Recorder || m_Recorder->state() != Recorder::State::Prepared) return;
  m_Recorder->startRecording();
  m_IsRecording = true;
}

void VideoScreenCapture::pauseRecording() {
  if (!m_Recorder) return;
  m_Recorder->pauseRecording();
  m_IsRecording = false;
}

void VideoScreenCapture::unpauseRecording() {
  if (!m_Recorder || m_Recorder->state() != Recorder::State::Paused) return;
  m_IsRecording = true;
  m_Recorder->unpauseRecording();
}

std::expected<void, QString> VideoScreenCapture::stopRecording(FinishMode mode) {
  if (!m_Recorder) return std::unexpected(QStringLiteral("Nothing is being recorded."));
  ObjectRef<Recorder> recorder = m_Recorder;
  auto finished = recorder->stopRecording(mode);
  if (recorder->missedFrames() > 0)
    HVLogWithPrefix(LogCategory::Verbose, "Recording repeated %lld frames", static_cast<long long>(recorder->missedFrames()));
  releaseRecorder();
  return finished;
}

bool VideoScreenCapture::writerFailed() const {
  return (mSWFHandler && mSWFHandler->failed()) || (mMPEG4Handler && mMPEG4Handler->failed());
}

void VideoScreenCapture::setAudioMuted(bool muted) {
  if (muted) {
    if (mSWFHandler) mSWFHandler->setMute(true);
    if (mMPEG4Handler) mMPEG4Handler->setMute(true);
  }
  m_IsAudioMuted = muted;
}

void VideoScreenCapture::toggleMuteAudio() {
  const bool muted = !m_IsAudioMuted;
  if (mSWFHandler) mSWFHandler->setMute(muted);
  if (mMPEG4Handler) mMPEG4Handler->setMute(muted);
  m_IsAudioMuted = muted;
}

void VideoScreenCapture::capturedVideoFrame() {
  if (!m_Recorder) return;
  std::int64_t count = 0;
  if (mSWFHandler) count = mSWFHandler->getVideoFrameCount(true);
  else if (mMPEG4Handler) count = mMPEG4Handler->getVideoFrameCount(true);
  if (mParent) mParent->updateWithCurrentFrame(int(count));
}

}  // namespace vesk
