#include "capture/StaticScreenCapture.h"

#include "log/HVLog.h"
#include "platform/PngWriter.h"
#include "platform/ScreenGeometry.h"
#include "platform/X11Access.h"
#include "platform/X11ScreenGrabber.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <memory>

namespace vesk::StaticScreenCapture {

namespace {

// The grabber of the GUI thread's grabs, on Qt's own X connection, so a grab sees every request
// Qt has made before it (windows just hidden are gone from the picture). It belongs to the
// application object: it is dropped, its shared-memory segment detached, when the event loop ends
// (aboutToQuit) and at the latest with the application object, which deletes its children before it
// closes Qt's connection. A grabber living on to the end of the process would detach from a
// connection that is gone.
class GrabberOwner : public QObject {
 public:
  explicit GrabberOwner(QCoreApplication *application) : QObject(application) {
    connect(application, &QCoreApplication::aboutToQuit, this, [this] { grabber.reset(); });
  }
  std::unique_ptr<X11ScreenGrabber> grabber;
};

X11ScreenGrabber *sharedGrabber() {
  static QPointer<GrabberOwner> owner;   // a new application gets a new owner
  const auto display = X11Access::display();
  if (!display) return nullptr;
  if (!owner) owner = new GrabberOwner(QCoreApplication::instance());
  if (!owner->grabber) owner->grabber = std::make_unique<X11ScreenGrabber>(*display);
  return owner->grabber.get();
}

const QScreen *screenFor(const QRectF &qtRect) {
  if (const QScreen *screen = QGuiApplication::screenAt(qtRect.center().toPoint())) return screen;
  return QGuiApplication::primaryScreen();
}

}  // namespace

std::optional<QImage> captureScreenBitmapRepWithRect(const QRectF &rect) {
  QImage none;
  return captureScreenBitmapRepWithRect(rect, none);
}

std::optional<QImage> captureScreenBitmapRepWithRect(const QRectF &rect, QImage &memory) {
  const QScreen *primary = QGuiApplication::primaryScreen();
  if (primary == nullptr || primary->geometry().height() == 0) return std::nullopt;
  X11ScreenGrabber *grabber = sharedGrabber();
  if (grabber == nullptr) return std::nullopt;
  const QRectF qtRect = ScreenGeometry::yUpToQt(rect);
  const QRect x11Rect = ScreenGeometry::qtToX11(qtRect, screenFor(qtRect));
  if (!memory.isNull() && memory.size() == x11Rect.size() && memory.format() == QImage::Format_RGB32) {
    if (auto grabbed = grabber->grabInto(x11Rect, memory); !grabbed) {
      HVLogWithPrefix(LogCategory::Error, "Screen grab failed: %s", qPrintable(grabbed.error()));
      return std::nullopt;
    }
    return memory;
  }
  auto image = grabber->grab(x11Rect);
  if (!image) {
    HVLogWithPrefix(LogCategory::Error, "Screen grab failed: %s", qPrintable(image.error()));
    return std::nullopt;
  }
  return *std::move(image);
}

QSize pixelSizeOfRect(const QRectF &rect) {
  if (QGuiApplication::primaryScreen() == nullptr) return {};
  const QRectF qtRect = ScreenGeometry::yUpToQt(rect);
  return ScreenGeometry::qtToX11(qtRect, screenFor(qtRect)).size();
}

std::optional<QImage> captureScreenImageWithRect(const QRectF &rect) {
  auto image = captureScreenBitmapRepWithRect(rect);
  if (image) image->setDevicePixelRatio(screenFor(ScreenGeometry::yUpToQt(rect))->devicePixelRatio());
  return image;
}

std::expected<QImage, CaptureError> captureImageWithRect(const QRectF &rect, const QString &path) {
  auto image = captureScreenImageWithRect(rect);
  if (!image)
    return captureFailure(CaptureError::Kind::ScreenUnreadable,
                          QStringLiteral("the screen could not be grabbed"));
  if (!path.isEmpty()) {
    if (auto written = PngWriter::writeFile(path, *image); !written)
      return captureFailure(CaptureError::Kind::NotWritten, written.error());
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

}  // namespace vesk::StaticScreenCapture
