#pragma once

#include "capture/frame/RecordingCountdown.h"
#include "capture/frame/RecordingFrameGeometry.h"

#include <QObject>
#include <QRectF>
#include <QTimer>

#include <array>
#include <memory>

namespace vesk {

class BorderlessWindow;
class TiledImageView;
class VideoCountdownView;

// Marks the rectangle being recorded: film strips left and right that scroll while frames are
// recorded, thin lines above and below, and over the rectangle a window that counts "3", "2", "1"
// with the microphone's state before the recording starts. One per recording; the capture control
// shows it, starts the countdown, polls isCountdownFinished(), starts and stops the film around
// pauses and closes it when the recording ends. The windows stay under the record bar.
// GUI thread only.
class RecordingFrameController : public QObject {
  Q_OBJECT
 public:
  // `clock`: seconds on any steady clock (tests put in their own); MuteAudio comes from `muteAudio`.
  RecordingFrameController(const QRectF &recordingRect, RecordingCountdown::Clock clock,
                           RecordingCountdown::MuteAudioReader muteAudio, QObject *parent = nullptr);
  // The steady clock and the MuteAudio user default.
  explicit RecordingFrameController(const QRectF &recordingRect, QObject *parent = nullptr);
  ~RecordingFrameController() override;

  void showWindows();
  void closeWindows();
  // Ticks every 0.05 s until the countdown is over; then its window and view are deleted.
  void startCountdown();
  bool isCountdownFinished() const { return mCountdown.isFinished(); }
  // The strips move 2 points every 0.04 s, also while a menu or a modal window runs. Only one
  // film timer ever runs: starting again while it runs (a quick pause and resume) keeps it.
  void startFilmAnimation();
  void stopFilmAnimation();
  bool isFilmAnimating() const { return mFilmTimer.isActive(); }

  // The timers' actions (tests call them to step the frame).
  void animateCountdown();
  void animateFilmSides();

  // Null for the countdown's window and view once the countdown is over.
  BorderlessWindow *window(RecordingFrameGeometry::Window which) const { return mWindows[which].get(); }
  VideoCountdownView *countdownView() const { return mCountdownView; }
  TiledImageView *leftFilmStrip() const { return mLeftFilmStripView; }
  TiledImageView *rightFilmStrip() const { return mRightFilmStripView; }

 private:
  QRectF mRecordingRect;
  std::array<std::unique_ptr<BorderlessWindow>, RecordingFrameGeometry::kWindowCount> mWindows;
  TiledImageView *mLeftFilmStripView = nullptr;    // owned by their windows
  TiledImageView *mRightFilmStripView = nullptr;
  VideoCountdownView *mCountdownView = nullptr;
  RecordingCountdown mCountdown;
  QTimer mCountdownTimer;
  QTimer mFilmTimer;
};

}  // namespace vesk
