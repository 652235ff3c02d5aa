#include "widgets/SeeThrough.h"

#include "platform/X11Access.h"
#include "widgets/OpaqueCover.h"
#include "widgets/ScreenHelper.h"

#include <QImage>
#include <QWidget>
#include <utility>
#include <vector>

namespace vesk::SeeThrough {
namespace {

std::optional<SeeThroughMode> &forced() {
  static std::optional<SeeThroughMode> mode;
  return mode;
}

int xScreenOf(const QWidget &window) {
  const std::vector<QScreen *> screens = ScreenHelper::orderedScreens();
  const std::vector<ScreenFrame> frames = ScreenHelper::currentScreenFrames();
  for (std::size_t i = 0; i < screens.size() && i < frames.size(); ++i) {
    if (screens[i] == window.screen()) return frames[i].screenNumber;
  }
  return frames.empty() ? 0 : frames.front().screenNumber;
}

}  // namespace

SeeThroughMode modeFor(const QWidget &window) {
  if (forced()) return *forced();
  if (!X11Access::isAvailable()) return SeeThroughMode::Translucent;
  return ScreenHelper::compositingManagerRunning(xScreenOf(window)) ? SeeThroughMode::Translucent
                                                                     : SeeThroughMode::ShapeClipped;
}

void forceMode(std::optional<SeeThroughMode> mode) { forced() = mode; }

QRegion shapeOfImage(const QImage &image) {
  if (image.isNull()) return {};
  // Premultiplying leaves alpha as it is, so a painted (premultiplied) image is read in place; only
  // other formats are converted.
  const bool hasArgb32Alpha = image.format() == QImage::Format_ARGB32 ||
                              image.format() == QImage::Format_ARGB32_Premultiplied;
  const QImage argb = hasArgb32Alpha ? image : image.convertToFormat(QImage::Format_ARGB32);
  const int width = argb.width();
  // Runs of shape pixels per row; rows with the same runs make one band of rectangles, so the
  // region (and the X shape request) has a few rectangles rather than one per row.
  using Runs = std::vector<std::pair<int, int>>;  // [start, end) of each run
  std::vector<QRect> rects;
  Runs band;
  int bandTop = 0;
  auto closeBand = [&](int bottom) {
    for (const auto &[start, end] : band) rects.emplace_back(start, bandTop, end - start, bottom - bandTop);
  };
  for (int y = 0; y < argb.height(); ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
    Runs runs;
    for (int x = 0; x < width;) {
      while (x < width && qAlpha(row[x]) < kShapeAlpha) ++x;
      const int start = x;
      while (x < width && qAlpha(row[x]) >= kShapeAlpha) ++x;
      if (x > start) runs.emplace_back(start, x);
    }
    if (runs != band) {
      closeBand(y);
      band = std::move(runs);
      bandTop = y;
    }
  }
  closeBand(argb.height());
  QRegion shape;
  if (!rects.empty()) shape.setRects(rects.data(), int(rects.size()));
  return shape;
}

QRegion paintedShape(QWidget &window) {
  if (window.width() <= 0 || window.height() <= 0) return {};
  // What opaque children show belongs to the shape as it stands: only the rest is rendered, so a
  // window around a large canvas (the editor's, 4K and more) does not draw that canvas for it.
  const QRegion opaque = OpaqueCover::opaqueDescendants(window);
  QRegion shape = opaque;
  for (const QRect &part : QRegion(window.rect()).subtracted(opaque)) {
    QImage image(part.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    window.render(&image, QPoint(), QRegion(part), QWidget::DrawChildren | QWidget::IgnoreMask);
    shape += shapeOfImage(image).translated(part.topLeft());
  }
  return shape;
}

}  // namespace vesk::SeeThrough
