#pragma once

#include <QWidget>

class QProgressBar;

namespace vesk {

// The small window that shows how far the MPEG-4 conversion of a recording has got.
class ConversionProgressWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ConversionProgressWindow(QWidget *parent = nullptr);
  // 0..1
  void setProgress(double fraction);
  int progressPercent() const;

 private:
  QProgressBar *mBar;
};

}  // namespace vesk
