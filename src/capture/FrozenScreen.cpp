#include "capture/FrozenScreen.h"

#include "capturekit/WorkerPool.h"
#include "platform/ScreenGeometry.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vesk::FrozenScreens {

namespace {

// Where one display's part of `rect` comes from in its picture and goes in the result (pixels).
struct Piece {
  const QImage *picture = nullptr;
  QRectF source;
  QRectF target;
};

}  // namespace

std::expected<QImage, CaptureError> crop(const QRectF &rect,
                                         std::span<const FrozenScreen> screens) {
  if (rect.width() <= 0 || rect.height() <= 0)
    return captureFailure(CaptureError::Kind::EmptyRegion, QStringLiteral("empty rectangle"));
  double scale = 1.0;
  for (const FrozenScreen &screen : screens) {
    if (screen.frame.intersects(rect)) scale = std::max(scale, screen.backingScale);
  }
  const QSize size(int(scale * rect.width()), int(scale * rect.height()));
  if (size.isEmpty())
    return captureFailure(CaptureError::Kind::EmptyRegion, QStringLiteral("empty rectangle"));

  std::vector<Piece> pieces;
  QRegion covered;
  for (const FrozenScreen &screen : screens) {
    const QRectF part = screen.frame.intersected(rect);
    if (part.isEmpty() || !screen.image || screen.image->isNull()) continue;
    // Into each picture's own rows (top first) and into the result's, through the one y flip.
    const QRectF inScreen =
        ScreenGeometry::flipInView(part.translated(-screen.frame.topLeft()), screen.frame.height());
    const double pictureScale = screen.image->width() / screen.frame.width();
    const QRectF inResult =
        ScreenGeometry::flipInView(part.translated(-rect.topLeft()), rect.height());
    Piece piece{&*screen.image,
                QRectF(inScreen.topLeft() * pictureScale, inScreen.size() * pictureScale),
                QRectF(inResult.topLeft() * scale, inResult.size() * scale)};
    covered += piece.target.toAlignedRect();
    pieces.push_back(piece);
  }
  const bool opaque = QRegion(QRect(QPoint(), size)).subtracted(covered).isEmpty();

  // The usual case, one display at its own scale: its pixels as they are. A whole display is the
  // frozen picture itself (shared, never copied); a part of one is a plain copy.
  if (pieces.size() == 1 && opaque && pieces[0].source.size() == pieces[0].target.size()) {
    const QImage &picture = *pieces[0].picture;
    const QRect source = pieces[0].source.toAlignedRect();
    if (source == picture.rect() && picture.size() == size &&
        picture.format() == QImage::Format_RGB32)
      return picture;
    const QImage copy = picture.copy(source).convertToFormat(QImage::Format_RGB32);
    if (copy.size() == size) return copy;
  }
  QImage result(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  if (result.isNull()) {
    return captureFailure(
        CaptureError::Kind::OutOfMemory,
        QStringLiteral("out of memory for %1 x %2 pixels").arg(size.width()).arg(size.height()));
  }
  if (!opaque) result.fill(Qt::transparent);
  QPainter painter(&result);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const Piece &piece : pieces) painter.drawImage(piece.target, *piece.picture, piece.source);
  painter.end();
  return result;
}

QImage darkenedGrey(const QImage &picture) {
  if (picture.isNull()) return {};
  const QImage source = picture.convertToFormat(QImage::Format_RGB32);
  QImage grey(source.size(), QImage::Format_RGB32);
  if (grey.isNull()) return {};
  grey.setDevicePixelRatio(picture.devicePixelRatio());
  darkenGreyInto(source, source.rect(), grey, QPoint());
  return grey;
}

namespace {

// qGray's level (r * 11 + g * 16 + b * 5) / 32, halved (half covered by black), as opaque grey.
inline quint32 darkGrey(quint32 pixel) {
  const quint32 level =
      (((pixel >> 16) & 0xff) * 11 + ((pixel >> 8) & 0xff) * 16 + (pixel & 0xff) * 5) >> 6;
  return 0xff000000u | level * 0x010101u;
}

// The selector darkens two 4K displays at each hot key: the fixed blocks let the compiler use
// vector instructions at -O2 too, where a plain loop of unknown length stays one pixel at a time.
void darkenGreyRow(const quint32 *__restrict in, quint32 *__restrict out, int width) {
  constexpr int kBlock = 8;
  int x = 0;
  for (; x + kBlock <= width; x += kBlock)
    for (int i = 0; i < kBlock; ++i) out[x + i] = darkGrey(in[x + i]);
  for (; x < width; ++x) out[x] = darkGrey(in[x]);
}

}  // namespace

void darkenGreyInto(const QImage &picture, const QRect &source, QImage &target, QPoint at,
                    WorkerPool *workers) {
  if (picture.format() != QImage::Format_RGB32) return;
  if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32 &&
      target.format() != QImage::Format_ARGB32_Premultiplied)
    return;
  // Clipped to the picture, then to the target, keeping source and target corners paired.
  QRect from = source.intersected(picture.rect());
  const QRect unclipped(at + (from.topLeft() - source.topLeft()), from.size());
  const QRect to = unclipped.intersected(target.rect());
  from = QRect(from.topLeft() + (to.topLeft() - unclipped.topLeft()), to.size());
  if (to.isEmpty()) return;
  // Taken once here: the workers only read and write pixels.
  const uchar *in = picture.constBits();
  uchar *out = target.bits();
  const qsizetype inLine = picture.bytesPerLine();
  const qsizetype outLine = target.bytesPerLine();
  const auto darkenRows = [&](int first, int last) {
    for (int row = first; row < last; ++row) {
      darkenGreyRow(reinterpret_cast<const QRgb *>(in + (from.y() + row) * inLine) + from.x(),
                    reinterpret_cast<QRgb *>(out + (to.y() + row) * outLine) + to.x(), to.width());
    }
  };
  // A 4K display is 8 million pixels, longer than a frame on one core.
  constexpr int kBandRows = 64;
  const int bands = (to.height() + kBandRows - 1) / kBandRows;
  if (workers == nullptr || bands < 2) {
    darkenRows(0, to.height());
    return;
  }
  workers->run(std::size_t(bands), [&](std::size_t band, unsigned) {
    const int first = int(band) * kBandRows;
    darkenRows(first, std::min(first + kBandRows, to.height()));
  });
}

}  // namespace vesk::FrozenScreens
