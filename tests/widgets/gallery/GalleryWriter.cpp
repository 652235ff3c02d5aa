#include "GalleryWriter.h"

#include <QPainter>
#include <QWidget>
#include <cstdio>

namespace vesk::gallery {

void GalleryWriter::save(const QString &name, const QImage &image, std::optional<QColor> backdrop) {
  mNames << name + QStringLiteral(".png");
  if (listing()) return;
  QImage out = image;
  if (backdrop) {
    // A margin of backdrop around the picture, so its edges and shadows show.
    const int pad = 12;
    const QSize size = image.size() / image.devicePixelRatio();
    out = QImage(size + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
    out.fill(*backdrop);
    QPainter painter(&out);
    painter.drawImage(QPointF(pad, pad), image);
  }
  mImages << out;
  const QString path = mFolder->filePath(name + QStringLiteral(".png"));
  if (out.isNull() || !out.save(path, "PNG")) {
    std::fprintf(stderr, "gallery: could not write %s\n", qPrintable(path));
    ++mFailures;
  }
}

void GalleryWriter::shoot(const QString &name, QWidget &widget, std::optional<QColor> backdrop) {
  if (listing()) {
    mNames << name + QStringLiteral(".png");
    return;
  }
  widget.ensurePolished();
  save(name, widget.grab().toImage(), backdrop);
}

void GalleryWriter::writeContactSheet() {
  const QString name = QStringLiteral("contact-sheet");
  if (listing()) return save(name, {});
  const int columns = 4, cellWidth = 340, labelHeight = 16, gap = 10;
  QList<int> rowHeights;
  for (int i = 0; i < mImages.size(); i += columns) {
    int h = 0;
    for (int j = i; j < std::min<int>(i + columns, mImages.size()); ++j)
      h = std::max(h, int(mImages[j].height() / mImages[j].devicePixelRatio()));
    rowHeights << h + labelHeight + gap;
  }
  int total = gap;
  for (int h : rowHeights) total += h;
  QImage sheet(columns * cellWidth + gap, total, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(250, 250, 250));
  QPainter painter(&sheet);
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  int y = gap;
  for (int i = 0; i < mImages.size(); ++i) {
    const int column = i % columns;
    if (i > 0 && column == 0) y += rowHeights[i / columns - 1];
    const int x = gap + column * cellWidth;
    painter.setPen(Qt::black);
    painter.drawText(QRect(x, y, cellWidth - gap, labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     mNames[i]);
    QImage img = mImages[i];
    const double scale = std::min(1.0, (cellWidth - gap) / (img.width() / img.devicePixelRatio()));
    painter.drawImage(QRectF(x, y + labelHeight, img.width() / img.devicePixelRatio() * scale,
                             img.height() / img.devicePixelRatio() * scale),
                      img);
  }
  painter.end();
  save(name, sheet);
}

}  // namespace vesk::gallery
