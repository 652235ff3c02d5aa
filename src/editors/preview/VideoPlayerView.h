#pragma once

#include <QImage>
#include <QWidget>

namespace vesk {

class MoviePlayer;
class VeskButton;

// The video preview's picture: the poster until the user presses Play, then the movie's frames as
// the player hands them over, scaled to the view. The Play button sits in the middle while nothing
// plays and comes back when the movie ends; a click on the playing picture stops it. Tab reaches
// the button, and the focus it had waits on the picture while the movie plays. GUI thread.
class VideoPlayerView : public QWidget {
  Q_OBJECT
 public:
  VideoPlayerView(const QString &moviePath, const QImage &poster, QWidget *parent = nullptr);
  ~VideoPlayerView() override;

  MoviePlayer &player() const { return *mPlayer; }
  VeskButton *playButton() const { return mPlayButton; }
  // What the view shows now: the poster, or the last frame played.
  QImage currentPicture() const { return mPicture; }
  bool showsPoster() const { return mShowsPoster; }

  void play();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

 private:
  void placePlayButton();

  MoviePlayer *mPlayer = nullptr;    // child QObject
  VeskButton *mPlayButton = nullptr;
  QImage mPicture;
  bool mShowsPoster = true;
};

}  // namespace vesk
