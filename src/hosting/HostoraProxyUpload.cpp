/*
 * Adapts the two kinds of upload input, a file read on demand or bytes already in memory, to
 * HostoraUploadSource. Each source gives the chunk loop a size and reads by offset and length.
 * uploadFile and uploadData wrap the caller's arguments in a HostoraChunkedUpload::Request and run
 * HostoraChunkedUpload with this proxy and the source. beginUploadNamed, appendData and
 * getBytesReceivedForMedia are the single service calls of an upload. Each one sends the proxy's
 * current auth code and returns the call's error unchanged.
 */
#include <QFile>
#include <QFileInfo>

#include "hosting/HostoraChunkedUpload.h"
#include "hosting/HostoraParameters.h"
#include "hosting/HostoraProxy.h"
#include "hosting/HostoraProxyKeys.h"
#include "log/HVLog.h"
#include "platform/GuardedFileRead.h"

namespace vesk {

namespace {

using HostoraProxyKeys::kAuthCode;
using HostoraProxyKeys::kMediaId;

class FileSource : public HostoraUploadSource {
 public:
  explicit FileSource(const QString &path) : mFile(path) {}
  // open must come before size(): the size is captured once here, so later growth of the file is
  // not seen.
  bool open() {
    if (!GuardedFileRead::open(mFile)) return false;
    mSize = mFile.size();
    return true;
  }
  qint64 size() const override { return mSize; }
  // Fails rather than returning fewer bytes: if the file shrank after open, asking for 100000
  // bytes where only 40000 remain gives nothing.
  std::optional<QByteArray> read(qint64 offset, qint64 length) override {
    if (!mFile.seek(offset)) return std::nullopt;
    QByteArray bytes = mFile.read(length);
    if (bytes.size() != length) return std::nullopt;
    return bytes;
  }

 private:
  QFile mFile;
  qint64 mSize = 0;
};

class MemorySource : public HostoraUploadSource {
 public:
  explicit MemorySource(const QByteArray &data) : mData(data) {}
  qint64 size() const override { return mData.size(); }
  // The slice borrows mData's storage, so it stays valid only while this source exists and mData
  // is unchanged.
  std::optional<QByteArray> read(qint64 offset, qint64 length) override {
    // A shared slice where Qt can, never a copy of the whole.
    return QByteArray::fromRawData(mData.constData() + offset, static_cast<qsizetype>(length));
  }

 private:
  QByteArray mData;
};

HostoraChunkedUpload::Request uploadRequest(const QString &title, const QSizeF &dimensions,
                                            const QString &name, const QString &mediaGroupId,
                                            ProgressObserver *observer, const QVariant &progressId,
                                            HostoraProgressRange range,
                                            const std::optional<RESTCallOptions> &options) {
  // The mediaSetMade callback is left empty here; only uploadFile fills it in afterwards.
  return {title, dimensions, name, mediaGroupId, observer, progressId, range, options, {}};
}

}  // namespace

HostoraResult<QString> HostoraProxy::beginUploadNamed(const QString &name, qint64 size,
                                                      const QSizeF &dimensions,
                                                      const QString &mediaSetId,
                                                      const RESTCallOptions &options) {
  // An invalid size counts as 0 x 0, so the width and height below are not sent.
  const QSizeF size2D = dimensions.isValid() ? dimensions : QSizeF(0, 0);
  HostoraParameters parameters;
  parameters.add(kAuthCode, mAuthCode)
      .add(QStringLiteral("mediaSetId"), mediaSetId)
      .add(QStringLiteral("fileName"), QFileInfo(name).fileName())
      .add(QStringLiteral("dataLength"), QString::number(size));
  // The size is sent when either side is non-zero, with each side truncated to a whole number, so
  // 1920.7 x 1080 is sent as 1920 and 1080.
  if (size2D.width() != 0 || size2D.height() != 0) {
    parameters.add(QStringLiteral("width"), QString::number(qint64(size2D.width())))
        .add(QStringLiteral("height"), QString::number(qint64(size2D.height())));
  }
  const Reply reply = call(QStringLiteral("Hostora.Upload.BeginUpload"), parameters, options);
  if (!reply) return std::unexpected(reply.error());
  // The medium's id is the reply's mediaId text; a reply without it is a runtime error.
  return requiredText(**reply, kMediaId);
}

HostoraResult<void> HostoraProxy::appendData(const QByteArray &chunk, const QString &mediaId,
                                             qint64 offset, const RESTCallOptions &options) {
  // dataLength is taken from the chunk itself, so it always matches the bytes in the fileData
  // part.
  const Reply reply = call(QStringLiteral("Hostora.Upload.AppendData"),
                           HostoraParameters()
                               .add(kAuthCode, mAuthCode)
                               .add(kMediaId, mediaId)
                               .add(QStringLiteral("dataLength"), QString::number(chunk.size()))
                               .add(QStringLiteral("offset"), QString::number(offset))
                               .addData(QStringLiteral("fileData"), chunk),
                           options, Verb::Post);
  if (!reply) return std::unexpected(reply.error());
  // Any content of a successful append's reply is ignored.
  return {};
}

HostoraResult<qint64> HostoraProxy::getBytesReceivedForMedia(const QString &mediaId,
                                                             const RESTCallOptions &options) {
  const Reply reply =
      call(QStringLiteral("Hostora.Upload.GetInfo"),
           HostoraParameters().add(kAuthCode, mAuthCode).add(kMediaId, mediaId), options);
  if (!reply) return std::unexpected(reply.error());
  const QVariantMap info = (*reply)->dictionaryForTag(QStringLiteral("uploadInfo"));
  // toLongLong gives 0 on failure, so a missing or non-numeric totalReceived reads as 0 bytes
  // held.
  return info.value(QStringLiteral("totalReceived")).toString().trimmed().toLongLong();
}

HostoraUploadResult HostoraProxy::uploadFile(const QString &path, const QString &title,
                                             const QSizeF &dimensions,
                                             const QString &mediaGroupId,
                                             ProgressObserver *observer,
                                             const QVariant &progressId,
                                             HostoraProgressRange range,
                                             const std::optional<RESTCallOptions> &options,
                                             const std::function<void(const QString &)> &mediaSetMade) {
  FileSource source(path);
  // An unreadable file fails before any service call, so nothing is created on the service.
  if (!source.open()) {
    HVLogWithPrefix(LogCategory::Error, "Cannot open file %s!!!", qPrintable(path));
    return std::unexpected(RESTError{RESTError::kFileUnreadable, {}});
  }
  // The upload holds references to this proxy and to the local source, both of which outlive run.
  HostoraChunkedUpload upload(*this, source);
  HostoraChunkedUpload::Request request =
      uploadRequest(title, dimensions, path, mediaGroupId, observer, progressId, range, options);
  request.mediaSetMade = mediaSetMade;
  return upload.run(request);
}

HostoraUploadResult HostoraProxy::uploadData(const QByteArray &data, const QString &title,
                                             const QSizeF &dimensions, const QString &name,
                                             const QString &mediaGroupId,
                                             ProgressObserver *observer,
                                             const QVariant &progressId,
                                             HostoraProgressRange range,
                                             const std::optional<RESTCallOptions> &options) {
  MemorySource source(data);
  // Memory needs no open step; the source's size is the byte array's size.
  HostoraChunkedUpload upload(*this, source);
  return upload.run(uploadRequest(title, dimensions, name, mediaGroupId, observer, progressId,
                                  range, options));
}

}  // namespace vesk
