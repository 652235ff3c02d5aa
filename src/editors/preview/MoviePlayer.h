#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <stop_token>
#include <thread>

namespace vesk {

// Plays a movie file: pictures decoded on one worker thread and handed to the GUI thread at their
// times, sound decoded on another and played through PulseAudio. play() starts from the beginning;
// stop() ends playback at once. Signals come on the GUI thread, never after the player is gone.
// GUI thread (its public side); the workers own their decoders and the sound stream.
class MoviePlayer : public QObject {
  Q_OBJECT
 public:
  explicit MoviePlayer(QString path, QObject *parent = nullptr);
  ~MoviePlayer() override;

  void play();
  void stop();
  bool isPlaying() const { return mPlaying; }
  int framesShown() const { return mFramesShown; }
  QString path() const { return mPath; }

 Q_SIGNALS:
  void frameReady(const QImage &picture);
  // Both streams have ended (or failed), or stop() was called.
  void finished();
  // The movie cannot be played; `message` says why.
  void failed(const QString &message);

 private:
  void videoLoop(std::stop_token stop);
  void audioLoop(std::stop_token stop);
  void workerDone(int generation);

  QString mPath;
  bool mPlaying = false;
  int mFramesShown = 0;
  int mWorkersRunning = 0;
  int mGeneration = 0;   // read by the workers only when they start, before play() returns
  std::jthread mVideo;
  std::jthread mAudio;
};

}  // namespace vesk
