#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace vesk {

// The small window shown while a caller waits for the history to finish loading: a busy bar and
// the number of items read so far. GUI thread.
class BinWaitingWindow : public QWidget {
  Q_OBJECT
 public:
  explicit BinWaitingWindow(QWidget *parent = nullptr);

  void setItemsRead(int count);
  // Centred on the primary screen, in front.
  void showCentered();

 private:
  QLabel *mCountLabel = nullptr;
  QProgressBar *mProgress = nullptr;
};

}  // namespace vesk
