#pragma once

#include <QWidget>

class QPushButton;

namespace vesk {

class AMButtonBar;

// The history window's header: the close box, the sort bar ("Date", "Size"), the filter bar
// ("Images", "Videos", "Both") and the menu button, on a grey band with a dark and a light line
// along its bottom. GUI thread.
class BinHeader : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 28;

  explicit BinHeader(QWidget *parent = nullptr);

  AMButtonBar &sortBar() const { return *mSortBar; }
  AMButtonBar &filterBar() const { return *mFilterBar; }
  QPushButton &closeBox() const { return *mCloseBox; }
  QPushButton &menuButton() const { return *mMenuButton; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  AMButtonBar *mSortBar;
  AMButtonBar *mFilterBar;
  QPushButton *mCloseBox;
  QPushButton *mMenuButton;
};

}  // namespace vesk
