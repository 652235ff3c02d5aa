#pragma once

#include <QString>

#include <expected>

namespace vesk {

// A movie being written: the bytes go to "<final>.partial", locked for the life of the recording,
// and become the final name only on commit. A recording killed mid-way (even by SIGKILL) leaves a
// ".partial" file whose lock died with the process, which the next recording removes; nothing
// ever mistakes it for a finished capture.
class PartialMovieFile {
 public:
  static constexpr const char *kSuffix = ".partial";

  // Creates "<finalPath>.partial" (0600, never following a link, failing when it exists) and locks
  // it. Fails when `finalPath` itself exists, so a finished capture is never overwritten.
  static std::expected<PartialMovieFile, QString> create(const QString &finalPath);
  // Removes the ".partial" files in `folder` that no running recording holds.
  static void removeAbandoned(const QString &folder);

  PartialMovieFile(PartialMovieFile &&other) noexcept;
  PartialMovieFile &operator=(PartialMovieFile &&other) noexcept;
  PartialMovieFile(const PartialMovieFile &) = delete;
  PartialMovieFile &operator=(const PartialMovieFile &) = delete;
  // Discards the file unless it was committed.
  ~PartialMovieFile();

  int fd() const { return mFd; }
  const QString &partialPath() const { return mPartialPath; }
  const QString &finalPath() const { return mFinalPath; }

  // Flushes the bytes to disk and renames the file to its final name.
  std::expected<void, QString> commit();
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
