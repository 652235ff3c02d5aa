/*
 * Keeps the uploads the window reports on and derives from them the title, status line, overall
 * progress and whether the window shows. Each progress report updates its upload, recomputes the
 * totals and picks a linger time from the report's shape; tick() then hides the window once that
 * time has passed. A cancel sets a flag that drops the next report. The flag is cleared when every
 * upload has ended, which also stops showing. Every time is read from the one clock, in seconds.
 */
#include "launcher/UploadStatusModel.h"

#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <cstdlib>

#include "core/Localization.h"

namespace vesk {

namespace {
// Above this total (5,000,000 bytes), an upload's first real report lingers longer.
constexpr qint64 kLargeUploadBytes = 5000000;

}  // namespace

// Without an injected clock, a started QElapsedTimer is shared into the lambda so it lives as long
// as any copy of the clock; it answers seconds since construction.
UploadStatusModel::UploadStatusModel(Clock clock) : mClock(std::move(clock)) {
  if (!mClock) {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    mClock = [timer] { return double(timer->nsecsElapsed()) / 1e9; };
  }
}

// Registration neither shows the window nor changes progress; only the destination label is
// recomputed from the new list.
void UploadStatusModel::registerUploadProgress(qint64 uploadId, const QString &destinationName) {
  PrgUpload upload(uploadId);
  upload.setMessage(destinationName);
  mUploads.push_back(upload);
  updateShareDestinationLabel();
}

PrgUpload *UploadStatusModel::findUpload(qint64 uploadId) {
  for (PrgUpload &upload : mUploads) {
    if (upload.isEqualToUpload(uploadId)) {
      return &upload;
    }
  }
  return nullptr;
}

void UploadStatusModel::updateProgressFor(qint64 uploadId, qint64 bytes, qint64 total) {
  // One report is dropped after a cancel, and the flag clears, so the report after it is handled
  // normally.
  if (mUploadCancelled) {
    mUploadCancelled = false;   // the report that was on its way when the user cancelled
    return;
  }
  // Set before showProgressWindow below, which honours a show only while this is true.
  mUploadsInProgress = true;
  PrgUpload *upload = findUpload(uploadId);
  // Read before setBytes so the large-first check sees the previous byte count; an unknown id
  // counts as 0.
  const qint64 before = upload != nullptr ? upload->bytesUploadedSoFar() : 0;
  if (upload != nullptr) {
    upload->setBytes(bytes);
    upload->setTotal(total);
  }
  updateProgressInfo();

  // Examples: 0 of 1 gives 30 s; 100,000 of 8,000,000 with 0 before gives 12 s; 500 of 1,000 gives
  // 4 s; 1,000 of 1,000 gives 1.25 s. A report matching none, such as 0 of 5, leaves showing and
  // linger unchanged.
  double linger = -1;
  if (bytes == 0 && total == 1) {
    linger = kLingerStarting;
  } else if (total > kLargeUploadBytes && before == 0 && bytes > 0 && total > 1) {
    linger = kLingerLargeFirst;
  } else if (bytes > 0 && bytes < total) {
    linger = kLingerMidUpload;
  } else if (bytes == total && total > 0) {
    linger = kLingerCompleted;
  }

  // A 0 of 0 report marks the upload finished instead of showing anything.
  if (bytes == 0 && total == 0) {
    if (upload != nullptr) {
      upload->setFinished(true);
    }
    checkForAllFinished();
  } else if (linger >= 0) {
    showProgressWindow(true);
    setLingering(linger);
  }
}

// Example: A at 500 of 1,000 and B at 0 of 3,000 give progress 500/4,000 = 0.125, and B's zero
// makes the status "Preparing upload...". Finished uploads are skipped.
void UploadStatusModel::updateProgressInfo() {
  qint64 sent = 0;
  qint64 total = 0;
  bool preparing = false;
  for (const PrgUpload &upload : mUploads) {
    if (!upload.stillUploading()) {
      continue;
    }
    total += upload.unfinishedTotal();
    if (upload.unfinishedSoFar() > 0) {
      sent += upload.unfinishedSoFar();
    } else {
      preparing = true;
    }
  }
  mProgress = total > 0 ? float(double(sent) / double(total)) : 0;
  if (preparing) {
    mStatusMessage = veskText("Preparing upload...");
  } else {
    // The third field is for a time estimate, which is not shown.
    mStatusMessage =
        veskText("%1 of %2%3").arg(sizeStringFor(sent), sizeStringFor(total), QString());
  }
  mTitleMessage = veskText("Uploading to %1").arg(mShareDestination);
}

void UploadStatusModel::updateShareDestinationLabel() {
  QStringList names;
  for (const PrgUpload &upload : mUploads) {
    if (!names.contains(upload.message())) {
      names.push_back(upload.message());
    }
  }
  // Duplicate destinations count once; an empty list also yields "Multiple Destinations".
  mShareDestination = names.size() == 1 ? names.front() : veskText("Multiple Destinations");
}

void UploadStatusModel::displayMessage(const QString &message) { mStatusMessage = message; }

// The upload is marked finished before the check so it no longer counts as running, and it is
// erased only afterwards.
void UploadStatusModel::unRegisterUploadProgress(qint64 uploadId) {
  const auto it = std::find_if(mUploads.begin(), mUploads.end(),
                               [uploadId](const PrgUpload &upload) { return upload.isEqualToUpload(uploadId); });
  if (it != mUploads.end()) {
    // A zero linger lets the next tick hide the window.
    setLingering(0);
    it->setFinished(true);
    checkForAllFinished();
    mUploads.erase(it);
  }
  updateShareDestinationLabel();
}

// Answers true only when no upload is still running; an empty list counts as all finished.
bool UploadStatusModel::checkForAllFinished() {
  for (const PrgUpload &upload : mUploads) {
    if (upload.stillUploading()) {
      return false;
    }
  }
  for (PrgUpload &upload : mUploads) {
    upload.setIgnore(true);
  }
  mUploadsInProgress = false;
  // Once every upload has ended no report is on its way any more: a cancel must not swallow the
  // first report of the next upload.
  mUploadCancelled = false;
  setLingering(0);
  return true;
}

// mUploadsInProgress stays true here, so the show below takes effect for the 5 s cancel message.
void UploadStatusModel::allUploadsCancelled() {
  for (PrgUpload &upload : mUploads) {
    upload.setIgnore(true);
    upload.setFinished(true);
  }
  mTitleMessage = veskText("Canceling upload...");
  mStatusMessage.clear();
  showProgressWindow(true);
  setLingering(kLingerCancelled);
  mUploadCancelled = true;
}

void UploadStatusModel::showProgressWindow(bool show) {
  mIsShowing = show && mUploadsInProgress;
}

// Stores an absolute expiry on the clock, so a later call replaces the earlier one.
void UploadStatusModel::setLingering(double seconds) { mLingerExpiration = mClock() + seconds; }

// Only hides; showing happens through showProgressWindow.
void UploadStatusModel::tick() {
  if (mIsShowing && mClock() >= mLingerExpiration) {
    mIsShowing = false;
  }
}

QString UploadStatusModel::titleLine() const {
  return mTitleMessage.isEmpty() ? veskText("Uploading...") : mTitleMessage;
}

QString UploadStatusModel::statusLine(bool overCancelButton) const {
  return overCancelButton ? veskText("Cancel upload") : mStatusMessage;
}

// The thresholds test the magnitude, so negative sizes get the same units. Examples: 1,500 gives
// "1.50 KB"; 2,000,000 gives "2.00 MB".
QString UploadStatusModel::sizeStringFor(qint64 bytes) {
  const qint64 magnitude = std::llabs(bytes);
  if (bytes == 0) {
    return QStringLiteral("0");
  }
  if (magnitude <= 999) {
    return QStringLiteral("%1 B").arg(bytes);
  }
  if (magnitude <= 999999) {
    return QString::asprintf("%2.2f KB", double(bytes) / 1e3);
  }
  if (magnitude <= 999999999) {
    return QString::asprintf("%2.2f MB", double(bytes) / 1e6);
  }
  return QString::asprintf("%2.2f GB", double(bytes) / 1e9);
}

}  // namespace vesk
