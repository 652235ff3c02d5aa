/*
 * Turns widgets and windows into PNG pictures in the output folder, keeping each file name and
 * image in order so that writeContactSheet can lay them all out at the end. save writes a picture
 * and records it, while shoot and shootWithoutCompositor only produce the image they hand to save.
 * In list mode each entry point records just the name. shootWithoutCompositor pictures a shaped
 * window as an X server with no compositing manager shows it, either by grabbing the real screen
 * over a backdrop window or by copying the colour bytes that lie under the window's mask.
 */
#include "GalleryWriter.h"

#include "widgets/BorderlessWindow.h"
#include "widgets/SeeThrough.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace vesk::gallery {

namespace {

// Also grows the backdrop window in shootWithoutCompositor, so both paths give the same margin.
constexpr int kPad = 12;  // backdrop shown around a picture

// Pumps events in 20 ms slices for up to 3 s until the native window is exposed, then for 200 ms
// more; a window that never exposes just costs the full wait.
void settle(QWidget &window) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 3000 && !(window.windowHandle() && window.windowHandle()->isExposed()))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  timer.start();  // then the first paint reaches the server
  while (timer.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// What an X server without a compositing manager draws for `pixels` (premultiplied ARGB) under
// `mask`: the colour bytes as they are inside the mask, the backdrop outside.
QImage drawnWithoutCompositor(const QImage &pixels, const QRegion &mask, const QColor &backdrop) {
  const QImage premultiplied = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage out(premultiplied.size(), QImage::Format_RGB32);
  out.fill(backdrop);
  // Each pixel inside the mask keeps its premultiplied bytes as an opaque colour, so 50% white,
  // stored as (128,128,128,128), comes out mid grey.
  for (int y = 0; y < out.height(); ++y) {
    const auto *in = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
    auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if (mask.contains(QPoint(x, y))) dst[x] = qRgb(qRed(in[x]), qGreen(in[x]), qBlue(in[x]));
  }
  return out;
}

}  // namespace

// The name is recorded before the list-mode return, so that --list and a real run report the same
// names.
void GalleryWriter::save(const QString &name, const QImage &image, std::optional<QColor> backdrop) {
  mNames << name + QStringLiteral(".png");
  if (listing()) return;
  QImage out = image;
  if (backdrop) {
    // A margin of backdrop around the picture, so its edges and shadows show.
    const int pad = kPad;
    // Logical size: a 200×100 image at ratio 2 is 100×50, so out becomes 124×74 with the picture
    // drawn at (12,12).
    const QSize size = image.size() / image.devicePixelRatio();
    out = QImage(size + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
    out.fill(*backdrop);
    QPainter painter(&out);
    painter.drawImage(QPointF(pad, pad), image);
  }
  // Stored even if writing fails, so it stays paired by index with its name in mNames for the
  // contact sheet.
  mImages << out;
  const QString path = mFolder->filePath(name + QStringLiteral(".png"));
  // A failure is counted and reported, and the run goes on; main turns the count into the exit
  // code.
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

void GalleryWriter::shootWithoutCompositor(const QString &name, BorderlessWindow &window,
                                           const QColor &backdrop) {
  if (listing()) {
    mNames << name + QStringLiteral(".png");
    return;
  }
  // On xcb, ShapeClipped chosen by the window itself means no compositing manager runs, so the
  // real server's drawing can be grabbed.
  const bool realServer = QGuiApplication::platformName() == QLatin1String("xcb") &&
                          SeeThrough::modeFor(window) == SeeThroughMode::ShapeClipped;
  // Elsewhere the mode is forced so that the window computes the shape the mask path reproduces.
  if (!realServer) SeeThrough::forceMode(SeeThroughMode::ShapeClipped);
  if (realServer) {
    QWidget back(nullptr, Qt::Window | Qt::FramelessWindowHint);
    QPalette pal = back.palette();
    pal.setColor(QPalette::Window, backdrop);
    back.setPalette(pal);
    back.setAutoFillBackground(true);
    // The backdrop window extends kPad beyond the window on every side, so the grab already
    // carries the margin and save gets no backdrop.
    back.setGeometry(window.geometry().adjusted(-kPad, -kPad, kPad, kPad));
    back.show();
    settle(back);
    window.show();
    window.raise();
    settle(window);
    const QRect r = back.geometry();
    save(name, window.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage());
    window.hide();
    return;
  }
  window.show();  // the window works out its shape as it is shown
  settle(window);
  QImage pixels(window.size(), QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::transparent);
  // IgnoreMask renders every pixel; the mask is applied afterwards by drawnWithoutCompositor.
  window.render(&pixels, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::IgnoreMask);
  // Read while the window is still shown, since the window works out its shape as it is shown.
  const QRegion mask = window.mask();
  window.hide();
  // Clears the forced mode so that later windows choose their own.
  SeeThrough::forceMode(std::nullopt);
  save(name, drawnWithoutCompositor(pixels, mask, backdrop), backdrop);
}

void GalleryWriter::writeContactSheet() {
  const QString name = QStringLiteral("contact-sheet");
  // In list mode only the sheet's name is recorded.
  if (listing()) return save(name, {});
  const int columns = 4, cellWidth = 340, labelHeight = 16, gap = 10;
  QList<int> rowHeights;
  // One entry per row of four: the tallest logical image height plus the label and the gap.
  for (int i = 0; i < mImages.size(); i += columns) {
    int h = 0;
    for (int j = i; j < std::min<int>(i + columns, mImages.size()); ++j)
      h = std::max(h, int(mImages[j].height() / mImages[j].devicePixelRatio()));
    rowHeights << h + labelHeight + gap;
  }
  int total = gap;
  for (int h : rowHeights) total += h;
  // Width 4 × 340 + 10 = 1370.
  QImage sheet(columns * cellWidth + gap, total, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(250, 250, 250));
  QPainter painter(&sheet);
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  int y = gap;
  for (int i = 0; i < mImages.size(); ++i) {
    const int column = i % columns;
    // Starting a new row moves y down by the previous row's height; index 4 adds rowHeights[0].
    if (i > 0 && column == 0) y += rowHeights[i / columns - 1];
    const int x = gap + column * cellWidth;
    painter.setPen(Qt::black);
    painter.drawText(QRect(x, y, cellWidth - gap, labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     mNames[i]);
    QImage img = mImages[i];
    // Only shrinks: a 660-wide logical image gets 330/660 = 0.5, while a narrower one keeps 1.
    const double scale = std::min(1.0, (cellWidth - gap) / (img.width() / img.devicePixelRatio()));
    painter.drawImage(QRectF(x, y + labelHeight, img.width() / img.devicePixelRatio() * scale,
                             img.height() / img.devicePixelRatio() * scale),
                      img);
  }
  // Ended before save, which also appends the sheet to mImages.
  painter.end();
  save(name, sheet);
}

}  // namespace vesk::gallery
