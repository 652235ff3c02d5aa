/*
 * Lays out and paints one cell of a grid of history items. Each cell's column, row and centre come
 * from its index and the column count, and its thumbnail rectangle and selection frame follow from
 * those and the image size. calculatePosition recomputes all of this on construction and on every
 * index or image-size change. The geometry it caches feeds hit testing, repaint rectangles and
 * drawing, while draw takes everything it paints from the Look it is handed.
 */
#include "history/BinItemRep.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "widgets/PathShapes.h"
#include "widgets/ShadowHelper.h"

namespace vesk {
namespace {

constexpr double kSelectionGrow = 10;
constexpr double kCornerRadius = 7;
const QColor kInfoColour(225, 184, 82);
const QColor kSelectedInfoColour(101, 82, 37);
const QColor kSelectionColour(248, 207, 77);
// The grid's thumbnail shadow: 4 below, blur 5, black.
const ShadowStyle kThumbShadow = ShadowStyle::shadowWithColor(Qt::black, 5, QPointF(0, 4));

// Size in device-independent points, so a high-DPI image takes the same room as a normal one; a
// null image gives an empty size.
QSizeF pointSize(const QImage &image) {
  return image.isNull() ? QSizeF() : QSizeF(image.size()) / image.devicePixelRatio();
}

}  // namespace

BinItemRep::BinItemRep(int index, BinItem::Ptr item, int columns, QSizeF imageSize)
    : mItem(std::move(item)), mIndex(index), mImageSize(imageSize) {
  calculatePosition(columns);
}

void BinItemRep::setIndex(int index, int columns) {
  mIndex = index;
  calculatePosition(columns);
}

void BinItemRep::setImageSize(QSizeF imageSize, int columns) {
  mImageSize = imageSize;
  calculatePosition(columns);
}

QSizeF BinItemRep::noThumbSize() {
  return QSizeF(BinItem::kThumbnailWidth, BinItem::kThumbnailHeight);
}

// Fits the height to 75 first and falls back to fitting the width at 100. For example, 400 x 300
// gives 100 x 75. As a video the same image has a working width of 416, which is 104 wide at
// height 75, so it becomes 100 x about 72.1.
QSizeF BinItemRep::renderSizeFor(QSizeF image, bool video) {
  // A thumbnail without area would divide by zero: it lays out as the art drawn in its place.
  if (!(image.width() > 0) || !(image.height() > 0) || !std::isfinite(image.width()) ||
      !std::isfinite(image.height())) {
    image = noThumbSize();
  }
  const double working = image.width() + (video ? kVideoBadgeRoom : 0);
  double height = kThumbHeight;
  double width = working / image.height() * kThumbHeight;
  if (width > kThumbWidth) {
    width = kThumbWidth;
    height = image.height() / working * kThumbWidth;
  }
  return {width, height};
}

void BinItemRep::calculatePosition(int columns) {
  // A column count below 1 is treated as 1, which keeps the modulo and division defined.
  columns = std::max(columns, 1);
  // Row-major placement: index 7 with 3 columns is column 1, row 2, centred at (187.5, 317.5).
  mColumn = mIndex % columns;
  mRow = mIndex / columns;
  mCenter =
      QPointF(kCellWidth * 0.5 + mColumn * kCellWidth, kCellHeight * 0.5 + mRow * kCellHeight);
  const QSizeF render = renderSizeFor(mImageSize, mItem && mItem->isVideo());
  mDestination = QRectF(mCenter.x() - render.width() / 2, mCenter.y() - render.height() / 2,
                        render.width(), render.height());
  // The frame is the 100-wide thumbnail limit plus 85 high, grown by 10 on every side, giving 120
  // x 105. It does not depend on the rendered image size.
  mSelectionFrame =
      QRectF(mCenter.x() - kThumbWidth / 2, mCenter.y() - kThumbHeight / 2, kThumbWidth, 85)
          .adjusted(-kSelectionGrow, -kSelectionGrow, kSelectionGrow, kSelectionGrow);
}

QRectF BinItemRep::dirtyRect() const { return mSelectionFrame.adjusted(0, 0, 0, kButtonSize); }

QRectF BinItemRep::buttonRect(int i) const {
  // Squares lie side by side just under the frame, starting at its left edge; the hit squares do
  // not include the 2-point inset the drawn buttons use.
  return QRectF(mSelectionFrame.x() + i * kButtonSize, mSelectionFrame.bottom(), kButtonSize,
                kButtonSize);
}

BinItemRep::Hit BinItemRep::hitTest(QPointF point) const {
  // Each flag is tested on its own, so a point on the frame's bottom edge can report both the
  // frame and a button.
  return {mSelectionFrame.contains(point), buttonRect(0).contains(point),
          buttonRect(1).contains(point), buttonRect(2).contains(point)};
}

// Rounds to whole units, so 1500 gives " 2K". Negative counts keep their sign, and the magnitude
// picks the unit.
QString BinItemRep::terseSizeStringFor(qint64 n) {
  if (n == 0) return QStringLiteral("0");
  const qint64 magnitude = n < 0 ? -n : n;
  if (magnitude <= 999) return QString::asprintf("%lldB", static_cast<long long>(n));
  if (magnitude <= 999'999) return QString::asprintf("%2.0fK", double(n) / 1e3);
  if (magnitude <= 999'999'999) return QString::asprintf("%2.0fM", double(n) / 1e6);
  return QString::asprintf("%2.0fG", double(n) / 1e9);
}

QString BinItemRep::shortenedName(const QString &name, const QFontMetricsF &metrics, double width) {
  QString shown = name + u' ';
  // A name that fits, or has one character or none, is returned with only the blank added.
  if (metrics.horizontalAdvance(shown) <= width || name.size() < 2) return shown;
  QString base = name;
  while (base.size() > 1) {
    // Drops a whole surrogate pair at once so the ellipsis never follows half a character. The
    // loop ends at one character even if that still does not fit.
    base.chop(base.size() > 2 && base.at(base.size() - 1).isLowSurrogate() ? 2 : 1);
    shown = base + QChar(0x2026) + u' ';
    if (metrics.horizontalAdvance(shown) <= width) break;
  }
  return shown;
}

QString BinItemRep::displayName(const BinItem &item) {
  const QString title = item.mediaName();
  return title.isEmpty() ? QFileInfo(item.mediaPath()).fileName() : title;
}

void BinItemRep::draw(QPainter &painter, const Look &look) const {
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QColor info = kInfoColour;
  if (look.selected) {
    drawSelectedFrame(painter, look);
    info = kSelectedInfoColour;
  }
  QRectF destination = mDestination;
  // The left edge and width are floored to whole points so the shadow and image start on a pixel
  // boundary.
  destination.setX(std::floor(destination.x()));
  destination.setWidth(std::floor(mDestination.width()));
  ShadowHelper::drawRoundedRectShadow(painter, destination, 0, kThumbShadow);
  // Video thumbnails get a white backing with the badge image as a strip at each side, and the
  // picture is then drawn between the strips.
  if (mItem && mItem->isVideo() && !look.videoBadge.isNull()) {
    const double b = pointSize(look.videoBadge).width();
    painter.fillRect(destination, Qt::white);
    painter.drawImage(QRectF(destination.x(), destination.y(), b, destination.height()),
                      look.videoBadge);
    painter.drawImage(QRectF(destination.right() - b, destination.y(), b, destination.height()),
                      look.videoBadge);
    destination.adjust(b, 0, -b, 0);
  }
  painter.drawImage(destination, look.thumbnail);
  if (mItem && mItem->isOnline() && look.badgeShared && !look.sharedBadge.isNull()) {
    const QSizeF badge = pointSize(look.sharedBadge);
    // The shared badge sits at the picture's bottom-right corner, hanging 3 points past it.
    painter.drawImage(QRectF(QPointF(destination.right() - badge.width() + 3,
                                     destination.bottom() - badge.height() + 3),
                             badge),
                      look.sharedBadge);
  }
  // The info line is drawn last, in the darker colour when the cell is selected so it reads on the
  // yellow frame.
  drawInfo(painter, look, info);
  painter.restore();
}

void BinItemRep::drawSelectedFrame(QPainter &painter, const Look &look) const {
  // The tab below the frame holds the buttons: three with one cell selected, Delete with several.
  const QRectF tool(0, 0, look.multipleSelected ? 22 : 66, kToolHeight);
  const QPainterPath path =
      PathShapes::bezierPathWithRoundedRect(mSelectionFrame, kCornerRadius, tool);
  painter.save();
  // Antialiasing is limited to the frame fill by the save and restore around it.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(path, kSelectionColour);
  painter.restore();
  const QPointF first(mSelectionFrame.x() + 2, mSelectionFrame.bottom());
  const auto drawButton = [&](const QImage &image, double dx) {
    // A button with no image is skipped but keeps its slot, so the others stay above their hit
    // squares.
    if (!image.isNull()) painter.drawImage(QRectF(first + QPointF(dx, 0), pointSize(image)), image);
  };
  if (look.multipleSelected) {
    drawButton(look.deleteButton, 0);
  } else {
    drawButton(look.viewButton, 0);
    drawButton(look.shareButton, kButtonSize);
    drawButton(look.deleteButton, 2 * kButtonSize);
  }
}

void BinItemRep::drawInfo(QPainter &painter, const Look &look, const QColor &colour) const {
  const QFontMetricsF metrics(look.infoFont);
  const QString size = mItem ? terseSizeStringFor(mItem->mediaByteCount()) : QString();
  const double sizeWidth = metrics.horizontalAdvance(size);
  // The line starts 5 points below the 75-high thumbnail limit, spans the 100-wide limit, and is
  // one font line high.
  const QRectF line(mCenter.x() - kThumbWidth / 2, mCenter.y() + kThumbHeight / 2 + 5, kThumbWidth,
                    metrics.height());
  const QString name =
      mItem ? shortenedName(displayName(*mItem), metrics, kThumbWidth - sizeWidth) : QString();
  painter.setFont(look.infoFont);
  painter.setPen(colour);
  // Plain text: a title with markup in it is drawn as it stands.
  painter.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
  painter.drawText(line, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, size);
}

}  // namespace vesk
