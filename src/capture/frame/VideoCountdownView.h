#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace vesk {

// Draws the countdown over the rectangle about to be recorded: a dark veil, the number large in
// the middle and the microphone's state under it (green "Mic on", yellow "Muted", red "No Mic
// detected"). Where the desktop cannot show through the window (no
// compositing manager), the veil lies over a still picture of what the rectangle showed. What it
// shows is its accessible description ("3, Mic on"), for screen readers.
class VideoCountdownView : public QWidget {
  Q_OBJECT
 public:
  explicit VideoCountdownView(QWidget *parent = nullptr);

  // The caller redisplays.
  void setNumber(const QString &number);
  void setAdditionalText(const QString &text, long long muteAudio);
  void setUnderlay(const QImage &picture) { mUnderlay = picture; }

  QString number() const { return mCount; }
  QString additionalText() const { return mAdditionalText; }

  // Colour of the microphone text for a MuteAudio value; the number's colour for anything else.
  static QColor microphoneTextColor(long long muteAudio);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  void describe();

  QString mCount;
  QString mAdditionalText;
  long long mMuteAudio = -1;
  QImage mUnderlay;
};

}  // namespace vesk
