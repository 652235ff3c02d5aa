#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace vesk {

// One upload as the upload window counts it.
class PrgUpload {
 public:
  explicit PrgUpload(qint64 shareId) : mShareID(shareId) {}

  qint64 shareId() const { return mShareID; }
  bool isEqualToUpload(qint64 id) const { return mShareID == id; }
  void setBytes(qint64 bytes) { mBytesUploadedSoFar = bytes; }
  void setTotal(qint64 total) { mTotalBytes = total; }
  void setFinished(bool finished) { mFinished = finished; }
  void setIgnore(bool ignore) { mIgnore = ignore; }
  void setMessage(const QString &message) { mMessage = message; }
  QString message() const { return mMessage; }
  qint64 bytesUploadedSoFar() const { return mBytesUploadedSoFar; }
  bool stillUploading() const { return !mFinished; }
  bool ignored() const { return mIgnore; }
  // Bytes sent and to send, 0 once finished.
  qint64 unfinishedSoFar() const { return mFinished ? 0 : mBytesUploadedSoFar; }
  qint64 unfinishedTotal() const { return mFinished ? 0 : mTotalBytes; }

 private:
  qint64 mShareID = 0;
  qint64 mBytesUploadedSoFar = 0;
  qint64 mTotalBytes = 0;
  bool mFinished = false;
  bool mIgnore = false;
  QString mMessage;
};

// What the upload window shows and when: the uploads in registration order, the title and status
// lines, the overall progress, and the linger time after which the window hides by itself. The
// clock is injectable (seconds, monotonic). The window follows isShowing() after every call.
// GUI thread.
class UploadStatusModel {
 public:
  using Clock = std::function<double()>;

  // Linger times after a progress report, in seconds.
  static constexpr double kLingerStarting = 30;     // the starting report (0 of 1)
  static constexpr double kLingerLargeFirst = 12;   // the first real report of an upload over 5 MB
  static constexpr double kLingerMidUpload = 4;
  static constexpr double kLingerCompleted = 1.25;
  static constexpr double kLingerCancelled = 5;
  static constexpr double kLingerHover = 3;         // the launcher's hover and the status menu

  explicit UploadStatusModel(Clock clock = {});

  void registerUploadProgress(qint64 uploadId, const QString &destinationName);
  void updateProgressFor(qint64 uploadId, qint64 bytes, qint64 total);
  void displayMessage(const QString &message);
  void unRegisterUploadProgress(qint64 uploadId);
  // The user confirmed a cancel: every upload ends, and the report already on its way is dropped.
  void allUploadsCancelled();

  // Show (honoured only while uploads run) or hide.
  void showProgressWindow(bool show);
  void setLingering(double seconds);
  // The window's refresh tick: hides once the linger time has passed.
  void tick();

  bool isShowing() const { return mIsShowing; }
  bool uploadsInProgress() const { return mUploadsInProgress; }
  bool uploadCancelled() const { return mUploadCancelled; }
  float progress() const { return mProgress; }
  // The first line ("Uploading..." before any title).
  QString titleLine() const;
  // The second line; "Cancel upload" while the pointer is over the cancel button.
  QString statusLine(bool overCancelButton) const;
  // Seconds until the window hides by itself.
  double lingerRemaining() const { return mLingerExpiration - mClock(); }
  const std::vector<PrgUpload> &uploads() const { return mUploads; }

  // Decimal sizes: "0", "999 B", "1.50 KB", "2.00 MB", "3.10 GB".
  static QString sizeStringFor(qint64 bytes);

 private:
  void updateProgressInfo();
  void updateShareDestinationLabel();
  bool checkForAllFinished();
  PrgUpload *findUpload(qint64 uploadId);

  Clock mClock;
  std::vector<PrgUpload> mUploads;
  float mProgress = 0;
  QString mTitleMessage;
  QString mStatusMessage;
  QString mShareDestination;
  double mLingerExpiration = 0;
  bool mIsShowing = false;
  bool mUploadsInProgress = false;
  bool mUploadCancelled = false;
};

}  // namespace vesk
