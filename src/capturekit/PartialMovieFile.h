#pragma once

#include "capturekit/RecordingError.h"

#include <QString>

#include <expected>

namespace vesk {

// A movie being written: the bytes go to "<final>.partial", locked for the life of the recording,
// and become the final name only on commit. A recording cut mid-way (SIGKILL, a lost X server)
// leaves a ".partial" file whose lock died with the process; keepAbandoned() makes it a capture
// under its final name when it plays as far as it goes, so nothing recorded is lost unseen.
class PartialMovieFile {
 public:
  static constexpr const char *kSuffix = ".partial";

  // Creates "<finalPath>.partial" (0600, never following a link, failing when it exists) and locks
  // it. Fails when `finalPath` itself exists, so a finished capture is never overwritten.
  static std::expected<PartialMovieFile, RecordingError> create(const QString &finalPath);
  // The ".partial" files in `folder` that no running recording holds: one that opens as a movie
  // with a picture takes its final name (or "<final>.corrupt" when that is taken), one that does
  // not is kept as "<partial>.corrupt", and an MPEG-4 conversion's beside the movie it was made
  // from (whole, it is the capture) is removed. Each is logged; when FFmpeg cannot be loaded all
  // are left as they are. Returns the captures kept.
  static QStringList keepAbandoned(const QString &folder);
  // True when the file opens as a movie with at least one picture (false when FFmpeg cannot be
  // loaded).
  static bool opensAsMovie(const QString &path);

  PartialMovieFile(PartialMovieFile &&other) noexcept;
  PartialMovieFile &operator=(PartialMovieFile &&other) noexcept;
  PartialMovieFile(const PartialMovieFile &) = delete;
  PartialMovieFile &operator=(const PartialMovieFile &) = delete;
  // Discards the file unless it was committed.
  ~PartialMovieFile();

  int fd() const { return mFd; }
  const QString &partialPath() const { return mPartialPath; }
  const QString &finalPath() const { return mFinalPath; }

  // Flushes the bytes to disk. A failure (EIO or ENOSPC from a network or loop-mounted volume, a
  // failing device) leaves the file as it is: what it holds may still play (commitWhatPlays()).
  // The error names no file: the user reads it.
  std::expected<void, RecordingError> flush();
  // Renames the file, flushed, to its final name. A rename the disk refuses (ENOSPC, EIO, a name
  // taken meanwhile) is logged with its paths and fails with Kind::Unnamed, naming no file: the
  // file is left as it was, for keepUnnamed() or the destructor.
  std::expected<void, RecordingError> commitFlushed();
  // Flushes the bytes to disk and renames the file to its final name.
  std::expected<void, RecordingError> commit();
  // After writing or flushing failed (a full disk, a failing one): ends the movie after its last
  // whole fragment or tag, as keepAbandoned() does, and commits it when it plays, also when the
  // disk fails its flush again; otherwise removes it and says so in the log and the error.
  std::expected<void, RecordingError> commitWhatPlays();
  // After a commit failed with Kind::Unnamed: leaves the movie under its ".partial" name, unlocked,
  // for keepAbandoned() (the next start, or the next recording) to name, and says so in the log.
  // False, and nothing done, after any other failure.
  bool keepUnnamed(const RecordingError &error);
  // Removes the file.
  void discard();

 private:
  PartialMovieFile(int fd, QString partialPath, QString finalPath);
  void close();

  int mFd = -1;
  QString mPartialPath;
  QString mFinalPath;
};

}  // namespace vesk
