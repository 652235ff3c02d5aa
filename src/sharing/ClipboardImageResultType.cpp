#include "sharing/ClipboardImageResultType.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include "log/HVLog.h"
#include "platform/MainThread.h"

namespace vesk {

void ClipboardImageResultType::handleResult(const QVariantMap &result) {
  const QString path = result.value(kClipboardContents).toString();
  QImageReader reader(path);
  const QImage image = reader.read();
  if (image.isNull()) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                    "Clipboard image: cannot read %s: %s", qPrintable(path),
                    qPrintable(reader.errorString()));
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
