/*
 * Reads the image file named in the result through a guarded open, re-encodes it as PNG on the
 * calling thread, then gives both the decoded image and the PNG bytes to the GUI thread to set on
 * the clipboard, and waits until that is done.
 */
#include "sharing/ClipboardImageResultType.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include "log/HVLog.h"
#include "platform/GuardedFileRead.h"
#include "platform/MainThread.h"

namespace vesk {

void ClipboardImageResultType::handleResult(const QVariantMap &result) {
  const QString path = result.value(kClipboardContents).toString();
  QFile file(path);
  // The reader reads through the file object, which GuardedFileRead::open opens first; reading
  // happens only once that open succeeded.
  QImageReader reader(&file);
  const auto opened = GuardedFileRead::open(file);
  const QImage image = opened ? reader.read() : QImage();
  if (image.isNull()) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                    "Clipboard image: cannot read %s: %s", qPrintable(path),
                    qPrintable(opened ? reader.errorString() : opened.error().text));
    return;
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");

  MainThread::run(
      [image, png] {
        auto *mime = new QMimeData;
        mime->setImageData(image);
        mime->setData(QStringLiteral("image/png"), png);
        QGuiApplication::clipboard()->setMimeData(mime);  // the clipboard takes ownership
      },
      MainThread::Wait::Yes);
}

}  // namespace vesk
