#pragma once

#include <QWidget>

namespace vesk {

// A white box with a black one-point border.
class WhiteBackgroundView : public QWidget {
  Q_OBJECT
 public:
  explicit WhiteBackgroundView(QWidget *parent = nullptr);

 protected:
  void paintEvent(QPaintEvent *event) override;
};

}  // namespace vesk
