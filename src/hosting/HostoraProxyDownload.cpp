/*
 * Fetches a hosted medium in three steps. beginDownloadOfMedia opens a download and returns its id
 * with the medium's size, and getChunkWithSize fetches one byte range of it as a raw reply.
 * downloadMedia walks the offsets in kDownloadChunkSize steps and writes each chunk to a
 * QSaveFile, which replaces the target only on commit. A failed call, a short chunk or a failed
 * write returns before commit, so QSaveFile discards what was written and leaves any existing file
 * at `path` untouched.
 */
#include <QSaveFile>

#include "hosting/HostoraParameters.h"
#include "hosting/HostoraProxy.h"
#include "hosting/HostoraProxyKeys.h"
#include "log/HVLog.h"

namespace vesk {

namespace {
using HostoraProxyKeys::kAuthCode;
using HostoraProxyKeys::kMediaGroupId;
using HostoraProxyKeys::kMediaId;
}  // namespace

HostoraResult<std::pair<QString, qint64>> HostoraProxy::beginDownloadOfMedia(
    const QString &mediaId, const QString &mediaGroupId) {
  const Reply reply = call(QStringLiteral("Hostora.Download.BeginDownload"),
                           HostoraParameters()
                               .add(kAuthCode, mAuthCode)
                               .add(kMediaId, mediaId)
                               .add(kMediaGroupId, mediaGroupId));
  if (!reply) return std::unexpected(reply.error());
  const HostoraResult<QString> downloadId = requiredText(**reply, QStringLiteral("downloadId"));
  if (!downloadId) return std::unexpected(downloadId.error());
  bool ok = false;
  // The size is read from text after trimming whitespace; a missing, non-numeric or negative value
  // fails as a runtime error that carries how the exchange ended.
  const qint64 size = (*reply)->stringForTag(QStringLiteral("fileSize")).trimmed().toLongLong(&ok);
  if (!ok || size < 0) return std::unexpected(RESTError::serverRuntimeError((*reply)->transferEnd()));
  return std::pair{*downloadId, size};
}

HostoraResult<QByteArray> HostoraProxy::getChunkWithSize(qint64 size, qint64 offset,
                                                         const QString &mediaId,
                                                         const QString &mediaGroupId,
                                                         const QString &downloadId) {
  // StreamGet keeps the body as raw bytes for data(); only an XML content type is parsed, below.
  const Reply reply = call(QStringLiteral("Hostora.Download.GetChunk"),
                           HostoraParameters()
                               .add(kAuthCode, mAuthCode)
                               .add(kMediaId, mediaId)
                               .add(kMediaGroupId, mediaGroupId)
                               .add(QStringLiteral("downloadId"), downloadId)
                               .add(QStringLiteral("dataLength"), QString::number(size))
                               .add(QStringLiteral("offset"), QString::number(offset)),
                           {}, Verb::StreamGet);
  if (!reply) return std::unexpected(reply.error());
  const QByteArray bytes = (*reply)->data();
  // The service answers a refused chunk with its XML error document instead of bytes.
  if ((*reply)->contentType().contains(QLatin1String("xml"))) {
    // The fresh response gets the original transfer end and content type and parses the bytes
    // itself, so the service's own code and message come through; an XML body without one becomes
    // a runtime error.
    HVNRESTResponse parsed;
    parsed.setTransfer((*reply)->transferEnd(), (*reply)->contentType());
    parsed.initWithData(bytes);
    return std::unexpected(parsed.restError().value_or(RESTError::serverRuntimeError((*reply)->transferEnd())));
  }
  return bytes;
}

HostoraResult<void> HostoraProxy::downloadMedia(const QString &mediaId,
                                                const QString &mediaGroupId,
                                                const QString &path) {
  const auto download = beginDownloadOfMedia(mediaId, mediaGroupId);
  if (!download) return std::unexpected(download.error());
  const auto &[downloadId, size] = *download;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    return std::unexpected(RESTError{RESTError::kFileUnreadable, file.errorString()});
  }
  // The offsets depend only on the announced size: for 20000 bytes they are 0, 8192 and 16384, and
  // the last chunk must hold 3616 bytes. A size of 0 fetches nothing and commits an empty file.
  for (qint64 offset = 0; offset < size; offset += kDownloadChunkSize) {
    const HostoraResult<QByteArray> chunk =
        getChunkWithSize(kDownloadChunkSize, offset, mediaId, mediaGroupId, downloadId);
    if (!chunk) return std::unexpected(chunk.error());
    // Every chunk but the last is whole; anything else would leave a hole in the file.
    if (chunk->size() != std::min(kDownloadChunkSize, size - offset)) {
      HVLogWithPrefix(LogCategory::RESTCall | LogCategory::Error,
                      "Download chunk at %lld has %lld bytes", static_cast<long long>(offset),
                      static_cast<long long>(chunk->size()));
      // A chunk of the wrong length fails the whole download, even though the call itself
      // succeeded.
      return std::unexpected(RESTError::serverRuntimeError());
    }
    // A short write, such as from a full disk, ends the download before commit.
    if (file.write(*chunk) != chunk->size()) {
      return std::unexpected(RESTError{RESTError::kFileUnreadable, file.errorString()});
    }
  }
  if (!file.commit()) {
    return std::unexpected(RESTError{RESTError::kFileUnreadable, file.errorString()});
  }
  return {};
}

}  // namespace vesk
