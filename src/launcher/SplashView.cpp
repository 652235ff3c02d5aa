/*
 * Draws the start-up splash: the sun image in a centred square 80 % of the widget's shorter side,
 * with the logo centred on it at the opacity last set by setLogoOpacity. The constructor loads
 * both images once, the sun at a higher resolution factor, and a null image is simply skipped when
 * painting.
 */
#include "launcher/SplashView.h"

#include <QPainter>

#include "launcher/LauncherResources.h"
#include "widgets/NamedImage.h"

namespace vesk {

SplashView::SplashView(QWidget *parent) : QWidget(parent) {
  LauncherResources::ensureLoaded();
  setAttribute(Qt::WA_TranslucentBackground);
  mSun = NamedImage::load(QStringLiteral("SunBody"), 4.0);   // drawn large: render it sharp
  mLogo = NamedImage::load(QStringLiteral("CompanyLogo"), 2.0);
  setAccessibleName(QStringLiteral("Vesk"));
}

void SplashView::setLogoOpacity(double opacity) {
  mLogoOpacity = opacity;
  update();
}

void SplashView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = rect();
  // Worked: a 400 by 300 widget gives a side of 240, so the sun fills a 240 square centred at
  // (200, 150).
  const double side = std::min(bounds.width(), bounds.height()) * 0.8;
  const QRectF sun(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
  if (!mSun.isNull()) {
    painter.drawImage(sun, mSun);
  }
  if (!mLogo.isNull() && mLogoOpacity > 0) {
    const QSizeF logo = QSizeF(mLogo.size()) / mLogo.devicePixelRatio();
    // The logo is measured in device-independent pixels and only ever shrunk, to 90 % of the sun's
    // side: a 300-wide logo on a 240 side gets a scale of 0.72, and a 100-wide one stays at 1.
    const double scale = std::min(1.0, side * 0.9 / logo.width());
    const QSizeF size = logo * scale;
    painter.setOpacity(mLogoOpacity);
    painter.drawImage(QRectF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2,
                             size.width(), size.height()),
                      mLogo);
  }
}

}  // namespace vesk
