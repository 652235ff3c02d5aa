#pragma once

#include <QString>
#include <QVariantMap>
#include <expected>

namespace vesk {

// Copies a file or a folder into a folder on a worker thread while posting progress: the
// notification named at construction (no object), on the GUI thread, about every 0.1 s and once
// at the end, with "bytesCompleted", "totalBytes", "objectsCompleted", "totalObjects",
// "copyProgressStage" (1 preparing, 2 copying, 3 complete) and
// "copyProgressCumulativeBytesCompleted" (the bytes of every finished copy of this object so far,
// plus this one's). A copy that fails (a full or read-only folder, a file that vanishes) is an
// error, and what it had written is removed; the final notice then also carries
// "copyProgressError". Called on the GUI thread, whose events keep running while it waits.
class CopyWithProgress {
 public:
  static constexpr int kStagePreflighting = 1;
  static constexpr int kStageRunning = 2;
  static constexpr int kStageComplete = 3;

  struct CopyError {
    enum class Kind { SourceUnreadable, BadName, DestinationExists, Failed };
    Kind kind;
    QString message;
  };

  explicit CopyWithProgress(QString progressNotificationName)
      : mProgressNotificationName(std::move(progressNotificationName)) {}

  // Copies `source` into `destinationFolder` as `newName` (its own name when empty). A name with a
  // "/", or "." or "..", is refused; an existing file of that name is never replaced.
  std::expected<void, CopyError> doCopy(const QString &source, const QString &destinationFolder,
                                        const QString &newName = {});

  double cumulativeBytesComplete() const { return mCumulativeBytesComplete; }

 private:
  void post(QVariantMap status, int stage);

  QString mProgressNotificationName;
  double mCumulativeBytesComplete = 0;
};

}  // namespace vesk
