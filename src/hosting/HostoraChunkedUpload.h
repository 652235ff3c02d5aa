#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "hosting/HostoraProxy.h"

namespace vesk {

class ProgressObserver;

// The bytes an upload sends, read a chunk at a time so memory stays flat in the file's size.
class HostoraUploadSource {
 public:
  virtual ~HostoraUploadSource() = default;
  virtual qint64 size() const = 0;
  // Exactly `length` bytes from `offset`; nothing when they cannot be read (the file changed).
  virtual std::optional<QByteArray> read(qint64 offset, qint64 length) = 0;
};

// One upload of a capture as a new media set, on the calling thread: create the set, place it in
// the folder, begin the medium, send it in chunks and make it the set's default medium. The set is
// asked for once: a create whose reply is lost is not sent again, which would make a second set.
//
// Chunks start at the proxy's chunk size, double after every 9 clean appends (never above the
// proxy's upper bound) and halve after each failed one (not below 4000 bytes). After a failure the
// upload asks the service how many bytes it holds and goes on from there (clamped to the file): a
// last chunk whose answer was lost is complete when the service holds every byte;
// the service codes of HostoraErrorCode::kUploadRefused and a proxy's refused login end it at
// once, as does a sixth failure in a row. Anything but a complete upload deletes the media set
// again.
//
// Progress: location + 5 before the medium is begun, + 10 after, then location + 15 +
// (length - 20) * sent / total after each chunk, and location + length at the end; the observer's
// false answer stops the upload.
class HostoraChunkedUpload {
 public:
  static constexpr qint64 kMinChunkSize = 4000;
  static constexpr int kCleanChunksBeforeGrowth = 9;
  static constexpr int kMaxConsecutiveFailures = 6;
  static constexpr int kDefaultTimeOutSeconds = 10;

  struct Request {
    QString title;
    QSizeF dimensions;
    QString name;  // its last path component is the medium's file name
    QString mediaGroupId;  // empty: no folder
    ProgressObserver *observer = nullptr;
    QVariant progressId;
    HostoraProgressRange range;
    std::optional<RESTCallOptions> options;
    // Told the new media set's id as soon as the service named it (on the calling thread).
    std::function<void(const QString &mediaSetId)> mediaSetMade = {};
  };

  HostoraChunkedUpload(HostoraProxy &proxy, HostoraUploadSource &source)
      : mProxy(proxy), mSource(source) {}

  HostoraUploadResult run(const Request &request);

  // True for a failed append that ends the upload at once: the service codes that would refuse
  // it again, and a proxy that refused its login (it lets no other chunk through either).
  static bool endsTheUpload(const RESTError &error);

 private:
  bool report(const Request &request, double percent, qint64 bytes) const;
  double chunkPercent(const Request &request, qint64 offset) const;

  HostoraProxy &mProxy;
  HostoraUploadSource &mSource;
};

}  // namespace vesk
