#pragma once

#include <QImage>
#include <QWidget>

namespace vesk {

// The start-up splash: a large sun with the program's logo on it, faded in and out by the
// launcher's splash animations. GUI thread.
class SplashView : public QWidget {
  Q_OBJECT
 public:
  explicit SplashView(QWidget *parent);
  void setLogoOpacity(double opacity);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QImage mSun;
  QImage mLogo;
  double mLogoOpacity = 0;
};

}  // namespace vesk
