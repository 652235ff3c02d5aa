/*
 * Uploads one source to the hosting service in chunks. run creates a media set, begins a medium in
 * it, appends the bytes chunk by chunk, then makes that medium the set's default. The chunk size
 * doubles, up to the proxy's maximum, after kCleanChunksBeforeGrowth clean appends in a row. It
 * halves, down to kMinChunkSize, after each failure, and the upload then resumes from the byte
 * count the service reports. Progress goes to the request's observer within the request's range,
 * and a false answer from the observer stops the upload. A run that made a set but does not end
 * with a default medium deletes that set.
 */
#include "hosting/HostoraChunkedUpload.h"

#include <QFileInfo>
#include <algorithm>

#include "hosting/HostoraErrorCode.h"
#include "log/HVLog.h"
#include "sharing/ProgressObserver.h"

namespace vesk {

// Codes in the service's refusal list, or a proxy refusal of the transfer, end the upload at once
// instead of retrying.
bool HostoraChunkedUpload::endsTheUpload(const RESTError &error) {
  return std::ranges::find(HostoraErrorCode::kUploadRefused, error.code) !=
             HostoraErrorCode::kUploadRefused.end() ||
         error.transfer.proxyRefused();
}

bool HostoraChunkedUpload::report(const Request &request, double percent, qint64 bytes) const {
  // Without an observer nothing can stop the upload, so it always goes on.
  if (request.observer == nullptr) return true;
  return request.observer->updateProgress(static_cast<float>(percent), bytes, mSource.size(),
                                          request.progressId);
}

double HostoraChunkedUpload::chunkPercent(const Request &request, qint64 offset) const {
  const qint64 total = mSource.size();
  // Share of the bytes sent so far; an empty source counts as fully sent.
  const double share = total > 0 ? static_cast<double>(offset) / static_cast<double>(total) : 1.0;
  // Maps the share onto location+15 to location+length−5. For example, a range of 0..100 with half
  // the bytes sent gives 15 + 80 × 0.5 = 55.
  return request.range.location + 15.0 + (request.range.length - 20.0) * share;
}

HostoraUploadResult HostoraChunkedUpload::run(const Request &request) {
  const RESTCallOptions options =
      request.options.value_or(RESTCallOptions::withTimeOut(kDefaultTimeOutSeconds));
  const qint64 total = mSource.size();
  const double location = request.range.location;

  RESTCallOptions createOnce = options;
  // Creating the set is tried only once, even when the options allow more attempts.
  createOnce.maxNumberOfAttempts = 1;
  const HostoraResult<QString> mediaSet =
      mProxy.createMediaSetWithTitle(request.title, {}, createOnce);
  if (!mediaSet) return std::unexpected(mediaSet.error());
  // The caller learns the set's id before any medium is begun in it.
  if (request.mediaSetMade) request.mediaSetMade(*mediaSet);
  if (!request.mediaGroupId.isEmpty()) mProxy.addMediaSet(*mediaSet, request.mediaGroupId);

  const bool beginWanted = report(request, location + 5, 0);
  // A placeholder error, read only when the begin was not attempted.
  HostoraResult<QString> media = std::unexpected(RESTError{});
  if (beginWanted) {
    media = mProxy.beginUploadNamed(QFileInfo(request.name).fileName(), total, request.dimensions,
                                    *mediaSet, options);
  }
  const bool goOnAfterBegin = report(request, location + 10, 0);
  if (!media || !goOnAfterBegin) {
    mProxy.deleteMediaSetEvenWhenStopping(*mediaSet);
    report(request, 0, 0);
    // A failed begin returns its error; a stop by the observer returns no error (nullopt).
    if (beginWanted && !media) return std::unexpected(media.error());
    return std::unexpected(std::nullopt);
  }

  const qint64 maxChunk = mProxy.maxChunkSize();
  const std::optional<qint64> loopChunk = mProxy.options().uploadLoopChunkSize;
  // A configured loop chunk size is used only when it is at least 1000 bytes; otherwise the
  // proxy's chunk size is used.
  qint64 chunk = loopChunk && *loopChunk >= 1000 ? *loopChunk : mProxy.chunkSize();
  qint64 offset = 0;
  int successes = 0;
  int failures = 0;
  std::optional<RESTError> lastAppendError;  // set while the most recent append failed
  bool complete = false;
  std::optional<RESTError> error;
  for (bool goOn = true; goOn;) {
    if (offset >= total) {
      // Every byte is in, but a last append the service answered with an error is that error:
      // nobody stopped this upload.
      complete = !lastAppendError;
      error = lastAppendError;
      break;
    }
    const qint64 length = std::min(chunk, total - offset);
    const std::optional<QByteArray> bytes = mSource.read(offset, length);
    if (!bytes) {
      HVLogWithPrefix(LogCategory::Error, "Upload source could not be read at %lld",
                      static_cast<long long>(offset));
      error = RESTError{RESTError::kFileUnreadable, {}};
      break;
    }
    const HostoraResult<void> appended = mProxy.appendData(*bytes, *media, offset, options);
    if (appended) {
      lastAppendError.reset();
      offset += length;
      goOn = report(request, chunkPercent(request, offset), offset);
      failures = 0;
      if (++successes == kCleanChunksBeforeGrowth) {
        // Doubles the chunk, but never past maxChunk, and never shrinks a chunk that is already
        // above it. For example, 256 KiB with a 1 MiB maximum grows to 512 KiB.
        chunk = std::max(chunk, std::min(chunk * 2, maxChunk));
        successes = 0;
      }
      continue;
    }
    // The service's own refusal stands even when it kept the bytes; an answer that was lost or
    // could not be read leaves it to the byte count the service gives below.
    if (appended.error().isServiceError()) {
      lastAppendError = appended.error();
    } else {
      lastAppendError.reset();
    }
    // After a failure, progress is reported at the unchanged offset, and the observer can still
    // stop the upload here.
    goOn = report(request, chunkPercent(request, offset), offset);
    if (!goOn || endsTheUpload(appended.error())) {
      // Keeps the code and transfer details of the failed append, leaving the middle field empty.
      error = RESTError{appended.error().code, {}, appended.error().transfer};
      break;
    }
    // The chunk may have reached the service in part or whole: go on from what it holds.
    const HostoraResult<qint64> received = mProxy.getBytesReceivedForMedia(*media);
    // A lost answer counts as 0 bytes held, so the upload restarts from the beginning; the count
    // is kept within 0..total.
    offset = std::clamp<qint64>(received.value_or(0), 0, total);
    chunk = std::max(chunk / 2, kMinChunkSize);
    successes = 0;
    // After kMaxConsecutiveFailures failures in a row, the last append's error ends the upload.
    if (++failures == kMaxConsecutiveFailures) {
      error = appended.error();
      break;
    }
  }

  if (complete) {
    // A set without its default medium shows nothing: that is a failed upload, not a link.
    const HostoraResult<bool> madeDefault =
        mProxy.setDefaultMediaOfMediaSet(*mediaSet, *media, request.dimensions);
    if (!madeDefault || !*madeDefault) {
      complete = false;
      // A false answer without an error gives an empty RESTError.
      error = madeDefault ? RESTError{} : madeDefault.error();
    }
  }
  if (!complete) mProxy.deleteMediaSetEvenWhenStopping(*mediaSet);
  // The last report is at the end of the range with the total byte count, whether or not the
  // upload succeeded.
  report(request, location + request.range.length, total);
  // The error is nullopt when the observer stopped the upload.
  if (!complete) return std::unexpected(error);
  return *mediaSet;
}

}  // namespace vesk
