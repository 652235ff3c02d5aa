/*
 * Loads named artwork from the resources. An SVG is rendered at its declared size times the device
 * pixel ratio; otherwise a PNG is used. Each result is memoised by name and ratio.
 */
#include "widgets/NamedImage.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

// The art lives in a static library; referencing its initialiser keeps the linker from dropping it.
static void initWidgetArt() { Q_INIT_RESOURCE(widgets_b); }

namespace vesk::NamedImage {

namespace {

QImage render(const QString &name, qreal ratio) {
  const QString svgPath = QStringLiteral(":/images/%1.svg").arg(name);
  if (QFile::exists(svgPath)) {
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid()) return {};
    const QSizeF points = renderer.defaultSize();
    // Example: a 16×16-point document at ratio 2 becomes 32×32 pixels, tagged with ratio 2 so it
    // still paints 16 points wide.
    const QSize pixels = (points * ratio).toSize();
    if (pixels.isEmpty()) return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    image.setDevicePixelRatio(ratio);
    return image;
  }
  // Bitmap art is drawn at one pixel per point.
  return QImage(QStringLiteral(":/images/%1.png").arg(name));
}

}  // namespace

QImage load(const QString &name, qreal devicePixelRatio) {
  // Registers the resources once, on the first call.
  static const bool artReady = (initWidgetArt(), true);
  Q_UNUSED(artReady);
  static QHash<QString, QImage> cache;
  if (name.isEmpty() || devicePixelRatio <= 0) return {};
  // The ratio is part of the key, so ratios 1 and 2 are cached apart. Null results are cached too,
  // so a missing name is looked up once.
  const QString key = name + QLatin1Char('@') + QString::number(devicePixelRatio);
  auto it = cache.constFind(key);
  if (it != cache.constEnd()) return *it;
  QImage image = render(name, devicePixelRatio);
  cache.insert(key, image);
  return image;
}

}  // namespace vesk::NamedImage
