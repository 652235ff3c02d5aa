#include "capture/VideoRecordingSession.h"

#include "capture/ConversionProgressWindow.h"
#include "capturekit/MPEG4Converter.h"
#include "capturekit/PartialMovieFile.h"
#include "core/DefaultsKeys.h"
#include "core/Localization.h"
#include "log/HVLog.h"
#include "platform/MainThread.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <sys/statvfs.h>

namespace vesk {
namespace {

constexpr double kLowDiskMegabytes = 800.0;
constexpr int kLimitSeconds = 300;
constexpr int kWarningSeconds = 240;

}  // namespace

RecordingServices RecordingServices::system() {
  RecordingServices services;
  services.freeBytes = [](const QString &path) -> std::optional<double> {
    // The file system the movie is written to, not the root volume.
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &info) != 0) return std::nullopt;
    return double(info.f_bavail) * double(info.f_frsize);
  };
  services.alert = [](const QString &title, const QString &message) {
    // Its loop waits for an answer: once the program is ending nobody gives one.
    MainThread::askUser([&] {
      QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::NoButton);
      box.addButton(localizedString("Ok", "Vesk"), QMessageBox::AcceptRole);
      box.exec();
    });
  };
  return services;
}

VideoRecordingSession::VideoRecordingSession(VideoRecordingSessionDelegate &delegate, UserDefaults &defaults,
                                             CaptureSources sources, RecordingServices services, QObject *parent)
    : QObject(parent),
      mDelegate(delegate),
      mDefaults(defaults),
      mServices(std::move(services)),
      mDriver(this, defaults, std::move(sources)) {}

VideoRecordingSession::~VideoRecordingSession() { keepAtQuit(); }

void VideoRecordingSession::keepAtQuit() {
  // What was recorded is finished as Stop finishes it and stays in New Captures, unconverted: a
  // quit does not wait for a conversion, and the next start adds the movie to the history. A
  // recording still counting down has recorded nothing.
  if (mState == State::CountingDown) {
    mState = State::Finishing;
    mDriver.stopRecording(FinishMode::Discard);
  } else if (mState == State::Recording || mState == State::Paused) {
    const QString path = mDriver.videoFileName();
    mState = State::Finishing;
    if (auto finished = mDriver.stopRecording(FinishMode::Keep); finished && finished->unnamed) {
      HVLogWithPrefix(LogCategory::Normal | LogCategory::Error,
                      "CC quit during a recording: the movie is kept for the next start as %s%s: %s",
                      qPrintable(path), PartialMovieFile::kSuffix,
                      qPrintable(finished->unnamed->text));
    } else if (finished) {
      HVLogWithPrefix(LogCategory::Normal, "CC quit during a recording: the movie is kept as %s%s%s",
                      qPrintable(path), finished->cutShort ? ", cut short: " : "",
                      finished->cutShort ? qPrintable(finished->cutShort->text) : "");
    } else {
      HVLogWithPrefix(LogCategory::Error,
                      "CC quit during a recording: the movie %s could not be finished: %s",
                      qPrintable(path), qPrintable(finished.error().text));
    }
  }
  // A conversion under way stops; its movie stays whole beside its unfinished copy, which goes.
  if (mConversion.joinable()) {
    mConversion.request_stop();
    mConversion.join();
  }
  closeProgressWindow();
}

QString VideoRecordingSession::cutShortMessage(const QString &reason) {
  return localizedString("Your recording was cut short: %1. What was recorded up to then is kept.", "Vesk")
      .arg(reason);
}

QString VideoRecordingSession::unnamedMessage(const QString &reason) {
  return localizedString("Your recording could not be finished: %1. What was recorded is kept, and "
                         "Vesk adds it to your History the next time it starts.",
                         "Vesk")
      .arg(reason);
}

QString VideoRecordingSession::lowDiskMessage(double megabytes) {
  return QString::asprintf(
      localizedString("Recording has been stopped because you are running low on disk space (%2.1fM remaining).", "Vesk")
          .toUtf8()
          .constData(),
      megabytes);
}

bool VideoRecordingSession::setUp(const QString &path, const QString &format, const QRectF &yUpRect) {
  if (mState != State::Idle) return false;
  mCaptureRect = yUpRect;
  mDriver.setCurrentFormat(format);
  const int rate = mDriver.screenFrameRate();
  mFrameLimit = rate * kLimitSeconds;
  mWarningLimit = rate * kWarningSeconds;
  mLastDiskCheck = 0;
  auto prepared =
      path.isEmpty()
          ? std::expected<void, RecordingError>(recordingFailure(
                RecordingError::Kind::File, QStringLiteral("No file for the recording.")))
          : mDriver.startRecordingWithRect(yUpRect, path);
  if (!prepared) {
    // The road ends here: no countdown runs on and no movie is reported as made.
    HVLogWithPrefix(LogCategory::UI, "CC recording set-up failed: %s",
                    qPrintable(prepared.error().text));
    if (mServices.alert) mServices.alert(QString(), prepared.error().text);
    mDelegate.videoRecordingFinished(mCaptureRect, VideoRecordingResult::notRecorded(path));
    return false;
  }
  mDriver.setAudioMuted(mDefaults.integerForKey(QLatin1String(OvlUDMuteAudio)) != 0);
  mState = State::CountingDown;
  return true;
}

void VideoRecordingSession::countdownFinished() {
  if (mState != State::CountingDown) return;
  mDriver.startRecording();
  mState = State::Recording;
  HVLogWithPrefix(LogCategory::UI, "CC started video capture");
}

void VideoRecordingSession::togglePlayPauseRecording() {
  if (mState == State::Recording) {
    mDriver.pauseRecording();
    mState = State::Paused;
  } else if (mState == State::Paused) {
    mDriver.unpauseRecording();
    mState = State::Recording;
  }
}

void VideoRecordingSession::toggleMuteAudio() {
  mDriver.toggleMuteAudio();
  mDefaults.setInteger(mDriver.isAudioMuted() ? 1 : 0, QLatin1String(OvlUDMuteAudio));
  mDefaults.synchronize();
}

void VideoRecordingSession::finishWith(const VideoRecordingResult &result) {
  mState = State::Idle;
  mDelegate.videoRecordingFinished(mCaptureRect, result);
}

bool VideoRecordingSession::finishRecording(bool truncated) {
  if (mState != State::CountingDown && mState != State::Recording && mState != State::Paused) return false;
  const QString path = mDriver.videoFileName();
  const bool convert = mDriver.wantsConversionToMPEG4();
  mState = State::Finishing;
  mDelegate.videoRecordingStopped();
  const auto finished = mDriver.stopRecording(FinishMode::Keep);
  if (!finished) {
    HVLogWithPrefix(LogCategory::Error, "CC recording failed: %s",
                    qPrintable(finished.error().text));
    if (mServices.alert) mServices.alert(QString(), finished.error().text);
    finishWith(VideoRecordingResult::notRecorded(path));
    return true;
  }
  if (finished->unnamed) {
    // Whole on disk but without its name: nothing can open it now. It stays for the next start,
    // which names it and adds it to the history. No name is handed on: a file found at the name
    // (a name taken meanwhile) is not this recording's, and is not given back to be removed.
    HVLogWithPrefix(LogCategory::Error, "CC recording kept for the next start as %s%s: %s",
                    qPrintable(path), PartialMovieFile::kSuffix,
                    qPrintable(finished->unnamed->text));
    finishWith(VideoRecordingResult::notRecorded(QString()));
    if (mServices.alert)
      mServices.alert(localizedString("Recording Not Finished", "Vesk"),
                      unnamedMessage(finished->unnamed->text));
    return true;
  }
  // A movie cut short by a write failure goes on as any other (a full disk may fail its
  // conversion too: the kept QuickTime movie then goes on as it is); the user is told why it ends
  // early once it is on its way.
  if (convert) convertAndFinish(path, truncated);
  else finishWith(VideoRecordingResult::recorded(path, truncated));
  if (!finished->cutShort) return false;
  HVLogWithPrefix(LogCategory::Error, "CC recording cut short, kept as far as it was written: %s",
                  qPrintable(finished->cutShort->text));
  if (mServices.alert)
    mServices.alert(localizedString("Recording Cut Short", "Vesk"), cutShortMessage(finished->cutShort->text));
  return true;
}

void VideoRecordingSession::cancelRecording() {
  if (mState != State::CountingDown && mState != State::Recording && mState != State::Paused) return;
  const QString path = mDriver.videoFileName();
  mState = State::Finishing;
  mDelegate.videoRecordingStopped();
  mDriver.stopRecording(FinishMode::Discard);
  finishWith(VideoRecordingResult::notRecorded(path));
}

void VideoRecordingSession::updateWithCurrentFrame(int frameCount) {
  if (mState != State::Recording && mState != State::Paused) return;
  // A notice the ending serves while it joins its workers: the recording is the ending's to keep
  // (keepAtQuit), and nothing opens or asks now.
  if (MainThread::endingHasBegun()) return;
  if (mDriver.writerFailed()) {
    stopRecording();   // reports the failure
    return;
  }
  if (frameCount >= mFrameLimit) {
    stopRecordingWithTruncation(true);
    return;
  }
  mDelegate.videoRecordingProgress(frameCount, mFrameLimit, mWarningLimit);
  // Every tenth frame; frame counts can jump over a multiple of ten when frames were repeated.
  if (frameCount / 10 > mLastDiskCheck / 10) {
    mLastDiskCheck = frameCount;
    const std::optional<double> free = mServices.freeBytes ? mServices.freeBytes(mDriver.videoFileName()) : std::nullopt;
    const double megabytes = free ? float(*free / 1000000.0) : 0;
    if (free && megabytes < kLowDiskMegabytes) {
      // A disk that filled up before the check may have cut the movie short already: that alert
      // says why.
      if (!finishRecording(false) && mServices.alert)
        mServices.alert(localizedString("Low Disk Space", "Vesk"), lowDiskMessage(megabytes));
    }
  }
}

void VideoRecordingSession::convertAndFinish(const QString &moviePath, bool truncated) {
  QString mp4Path = moviePath;
  const QFileInfo info(moviePath);
  mp4Path = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".mp4");
  mConversionClock.start();
  mConversionFraction = 0;
  QPointer<VideoRecordingSession> self(this);
  // The window shows only when the conversion takes longer than the delay.
  QTimer::singleShot(mServices.progressWindowDelayMs, this, [this] {
    if (mState == State::Finishing && !mProgressWindow) conversionProgress(mConversionFraction);
  });
  mConversion = std::jthread([self, moviePath, mp4Path, truncated](std::stop_token stop) {
    auto converted = MPEG4Converter::convert(
        moviePath, mp4Path,
        [self](double fraction) {
          MainThread::run([self, fraction] {
            if (self) self->conversionProgress(fraction);
          });
        },
        stop);
    MainThread::run([self, moviePath, mp4Path, truncated, converted] {
      if (self) self->conversionDone(moviePath, mp4Path, truncated, converted);
    });
  });
}

void VideoRecordingSession::conversionProgress(double fraction) {
  mConversionFraction = fraction;
  if (mState != State::Finishing) return;
  if (!mProgressWindow && mConversionClock.elapsed() >= mServices.progressWindowDelayMs) {
    mProgressWindow = new ConversionProgressWindow;
    mProgressWindow->setAttribute(Qt::WA_DeleteOnClose);
    mProgressWindow->show();
    mProgressWindow->raise();
    Q_EMIT progressWindowShown();
  }
  if (mProgressWindow) mProgressWindow->setProgress(fraction);
}

void VideoRecordingSession::closeProgressWindow() {
  if (mProgressWindow) mProgressWindow->close();
  mProgressWindow = nullptr;
}

void VideoRecordingSession::conversionDone(const QString &moviePath, const QString &mp4Path,
                                           bool truncated,
                                           const std::expected<void, RecordingError> &converted) {
  if (mConversion.joinable()) mConversion.join();
  closeProgressWindow();
  if (!converted) {
    // The recording itself is fine: the QuickTime movie is kept and reported instead.
    HVLogWithPrefix(LogCategory::Error, "CC MPEG-4 conversion failed, keeping %s: %s",
                    qPrintable(moviePath), qPrintable(converted.error().text));
    finishWith(VideoRecordingResult::recorded(moviePath, truncated));
    return;
  }
  // The QuickTime movie goes only now that the MPEG-4 file is complete.
  QFile::remove(moviePath);
  finishWith(VideoRecordingResult::recorded(mp4Path, truncated));
}

}  // namespace vesk
