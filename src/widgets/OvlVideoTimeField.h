#pragma once

#include <QLabel>

namespace vesk {

// The record bar's "elapsed / maximum" recording time, fed one frame count per shown frame.
class OvlVideoTimeField : public QLabel {
  Q_OBJECT
 public:
  explicit OvlVideoTimeField(QWidget *parent = nullptr);

  // Stores the count and refreshes the text when it changed.
  void setFrameCount(unsigned frameCount);
  unsigned frameCount() const { return mFrameCount; }
  // Stores the rate, makes the maximum-time text from the limit, and refreshes the text.
  void setFrameLimit(unsigned frameLimit, unsigned frameRate);
  unsigned frameRate() const { return mFrameRate; }
  QString maximumTimeText() const { return mMaximumTimeText; }
  void updateText();

  // "m:ss" of frames / rate whole seconds (125 s read "2:05"). Before a rate is known (0) there is
  // no time to show: "0:00" rather than a division by zero.
  static QString timeText(unsigned frames, unsigned frameRate);

 private:
  unsigned mFrameCount = 0;
  unsigned mFrameRate = 0;
  QString mMaximumTimeText;
};

}  // namespace vesk
