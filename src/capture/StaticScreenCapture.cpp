#include "capture/StaticScreenCapture.h"

#include "capturekit/HVLog.h"
#include "platform/PngWriter.h"
#include "platform/ScreenGeometry.h"
#include "platform/X11Access.h"
#include "platform/X11ScreenGrabber.h"

#include <QGuiApplication>
#include <QScreen>

#include <X11/Xlib.h>

#include <memory>

namespace vesk::StaticScreenCapture {

namespace {

// One grabber, kept so its shared-memory segment serves every grab. It has a connection of its
// own to Qt's X server, so it can outlive Qt's connection at exit and still detach cleanly.
X11ScreenGrabber *sharedGrabber() {
  static std::unique_ptr<X11ScreenGrabber> grabber;
  static QByteArray grabberServer;
  const auto display = X11Access::display();
  if (!display) return nullptr;
  const QByteArray server = DisplayString(*display);
  if (!grabber || grabberServer != server) {
    auto own = X11Access::openDisplay(server);
    if (!own) return nullptr;
    grabber = std::make_unique<X11ScreenGrabber>(*std::move(own));
    grabberServer = server;
  }
  return grabber.get();
}

const QScreen *screenFor(const QRectF &qtRect) {
  if (const QScreen *screen = QGuiApplication::screenAt(qtRect.center().toPoint())) return screen;
  return QGuiApplication::primaryScreen();
}

}  // namespace

std::optional<QImage> captureScreenBitmapRepWithRect(const QRectF &rect) {
  const QScreen *primary = QGuiApplication::primaryScreen();
  if (primary == nullptr || primary->geometry().height() == 0) return std::nullopt;
  X11ScreenGrabber *grabber = sharedGrabber();
  if (grabber == nullptr) return std::nullopt;
  const QRectF qtRect = ScreenGeometry::designToQt(rect);
  auto image = grabber->grab(ScreenGeometry::qtToX11(qtRect, screenFor(qtRect)));
  if (!image) {
    HVLogWithPrefix(LogCategory::Error, "Screen grab failed: %s", qPrintable(image.error()));
    return std::nullopt;
  }
  return *std::move(image);
}

std::optional<QImage> captureScreenImageWithRect(const QRectF &rect) {
  auto image = captureScreenBitmapRepWithRect(rect);
  if (image) image->setDevicePixelRatio(screenFor(ScreenGeometry::designToQt(rect))->devicePixelRatio());
  return image;
}

std::expected<QImage, QString> captureImageWithRect(const QRectF &rect, const QString &path) {
  auto image = captureScreenImageWithRect(rect);
  if (!image) return std::unexpected(QStringLiteral("the screen could not be grabbed"));
  if (!path.isEmpty()) {
    if (auto written = PngWriter::writeFile(path, *image); !written) return std::unexpected(written.error());
    HVLogWithPrefix(LogCategory::UI, "Captured image to temp file %s", qPrintable(path));
  }
  return *std::move(image);
}

void prepare() {
  X11ScreenGrabber *grabber = sharedGrabber();
  if (grabber == nullptr) return;
  QSize largest;
  for (const QScreen *screen : QGuiApplication::screens()) {
    const QSize pixels = ScreenGeometry::qtToX11(QRectF(screen->geometry()), screen).size();
    largest = largest.expandedTo(pixels);
  }
  grabber->reserve(largest);
}

std::optional<X11CursorImage> captureCursorImageAndHotSpot() {
  const auto display = X11Access::display();
  if (!display) return std::nullopt;
  auto cursor = X11Cursor::current(*display);
  if (!cursor) {
    HVLogWithPrefix(LogCategory::Error, "Cursor image unavailable: %s", qPrintable(cursor.error()));
    return std::nullopt;
  }
  return *std::move(cursor);
}

}  // namespace vesk::StaticScreenCapture
