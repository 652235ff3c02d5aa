#pragma once

#include "capture/CaptureSources.h"
#include "capture/VideoRecordingResult.h"
#include "capture/VideoScreenCapture.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace vesk {

class ConversionProgressWindow;
class UserDefaults;

// What a recording reports to the capture control, on the GUI thread.
class VideoRecordingSessionDelegate {
 public:
  virtual ~VideoRecordingSessionDelegate() = default;
  // The recording ended: with the finished movie (`result.success`, truncated when the frame limit
  // stopped it), or not (cancelled, redone, or it could not be recorded).
  virtual void videoRecordingFinished(const QRectF &rect, const VideoRecordingResult &result) = 0;
  // After each frame: frames recorded, the limit that stops the recording and the warning limit.
  virtual void videoRecordingProgress(int frames, int frameLimit, int warningLimit) {}
  // Recording has stopped (stop, frame limit, low disk, cancel): the recording's controls can go.
  // The outcome follows, after the MPEG-4 conversion where there is one.
  virtual void videoRecordingStopped() {}
};

// The platform a recording needs besides the recorder, so tests can stand in for it.
struct RecordingServices {
  // Free bytes on the file system holding `path`; none when it cannot be read.
  std::function<std::optional<double>(const QString &path)> freeBytes;
  // A modal alert with one "Ok" button; none once the program is ending (MainThread::askUser).
  std::function<void(const QString &title, const QString &message)> alert;
  // How long the MPEG-4 conversion runs before its progress window shows.
  int progressWindowDelayMs = 2000;

  // statvfs and a QMessageBox.
  static RecordingServices system();
};

// One video recording from its set-up to the finished movie: the recording half of the capture
// control. It drives the recording driver, enforces the frame limit (five minutes at the preset's
// frame rate, with a warning from four) and the low-disk stop (under 800 MB free on the movie's
// file system, tested every tenth frame), converts QuickTime recordings to MPEG-4 on a worker
// thread with a progress window that shows only after two seconds, and reports the outcome once.
// A movie that could not be written on (a full disk) stops there, is kept as far as it plays and
// goes on as any other, with an alert saying it was cut short and why; one that could not take its
// name is kept for the next start and not reported as recorded, with an alert saying so. Its
// alerts ask the user (MainThread::askUser): none shows once the program is ending. GUI thread.
class VideoRecordingSession : public QObject, public VideoScreenCaptureResponder {
  Q_OBJECT
 public:
  enum class State { Idle, CountingDown, Recording, Paused, Finishing };

  VideoRecordingSession(VideoRecordingSessionDelegate &delegate, UserDefaults &defaults, CaptureSources sources,
                        RecordingServices services, QObject *parent = nullptr);
  ~VideoRecordingSession() override;

  // Sets up a recording of `yUpRect` into `path` in `format` ("swf" or "mp4") and waits for the
  // countdown. A set-up failure is shown in an alert and reported as an unsuccessful recording at
  // once; false then.
  bool setUp(const QString &path, const QString &format, const QRectF &yUpRect);
  // The countdown ended: frames are recorded from now on.
  void countdownFinished();
  // Pauses a running recording or resumes a paused one; nothing during the countdown.
  void togglePlayPauseRecording();
  // Stops and keeps the movie (converted to MPEG-4 first when needed).
  void stopRecording() { stopRecordingWithTruncation(false); }
  void stopRecordingWithTruncation(bool truncated) { finishRecording(truncated); }
  // Stops and removes the movie; reported as unsuccessful. (Redo is a cancel followed by a new
  // selection, which the capture control runs.)
  void cancelRecording();
  void toggleMuteAudio();
  // The program ends (a quit, a logout, a signal, the X server gone) during a recording: the movie
  // is finished as far as it goes and kept in New Captures, a countdown's discarded, a conversion
  // stopped (its QuickTime movie kept). Nothing is reported; the session ends.
  void keepAtQuit();

  State state() const { return mState; }
  bool isCapturingVideo() const { return mDriver.isRecording(); }
  bool isActive() const { return mState != State::Idle; }
  int frameLimit() const { return mFrameLimit; }
  int warningLimit() const { return mWarningLimit; }
  VideoScreenCapture &driver() { return mDriver; }

  void updateWithCurrentFrame(int frameCount) override;

  // The low-disk message for `megabytes` free.
  static QString lowDiskMessage(double megabytes);
  // The message of a recording cut short because its movie could not be written on.
  static QString cutShortMessage(const QString &reason);
  // The message of a recording whose movie, written, could not take its name (kept for the next
  // start).
  static QString unnamedMessage(const QString &reason);

 Q_SIGNALS:
  // The MPEG-4 conversion took long enough for its progress window to show.
  void progressWindowShown();

 private:
  // Stops and hands the movie on (converted to MPEG-4 first when needed); true when an alert told
  // the user the recording failed or was cut short.
  bool finishRecording(bool truncated);
  void finishWith(const VideoRecordingResult &result);
  void convertAndFinish(const QString &moviePath, bool truncated);
  void conversionProgress(double fraction);
  void conversionDone(const QString &moviePath, const QString &mp4Path, bool truncated,
                      const std::expected<void, RecordingError> &converted);
  void closeProgressWindow();

  VideoRecordingSessionDelegate &mDelegate;
  UserDefaults &mDefaults;
  RecordingServices mServices;
  VideoScreenCapture mDriver;
  State mState = State::Idle;
  QRectF mCaptureRect;
  int mFrameLimit = 0;
  int mWarningLimit = 0;
  int mLastDiskCheck = 0;

  std::jthread mConversion;
  QElapsedTimer mConversionClock;
  double mConversionFraction = 0;
  QPointer<ConversionProgressWindow> mProgressWindow;
};

}  // namespace vesk
