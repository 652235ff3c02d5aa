#include "capturekit/PartialMovieFile.h"

#include "capturekit/FFmpegHandles.h"
#include "capturekit/SWFTagWriter.h"
#include "log/HVLog.h"
#include "platform/FileUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vesk {
namespace {

// "<what> <path>: <the system's text for errno>".
QString failure(const char *what, const QString &path) {
  return FileUtilities::errnoText(QStringLiteral("%1 %2").arg(QString::fromUtf8(what), path), errno);
}

// The length of the whole fragments a QuickTime or MPEG-4 movie written in fragments begins with:
// its index comes first, then fragment after fragment (an index box, "moof", and the data it
// indexes), so a recording cut mid-way ends in a fragment that was never finished. None for a
// movie whose index would come at its end (nothing before it plays) or a file that is not made of
// boxes.
std::optional<std::uint64_t> wholeFragmentsLength(int fd, std::uint64_t size) {
  std::uint64_t at = 0;
  std::uint64_t whole = 0;  // where the last whole box ends that no fragment's data follows
  bool indexFirst = false;
  while (at < size) {
    unsigned char header[16];
    const ssize_t got = ::pread(fd, header, sizeof header, off_t(at));
    if (got < 8) break;
    std::uint64_t length = qFromBigEndian<quint32>(header);
    if (length == 1)
      length = got == 16 ? qFromBigEndian<quint64>(header + 8) : 0;
    else if (length == 0)
      length = size - at;  // runs to the end of the file
    if (length < 8) return std::nullopt;
    if (length > size - at) break;
    indexFirst = indexFirst || std::memcmp(header + 4, "moov", 4) == 0;
    at += length;
    if (std::memcmp(header + 4, "moof", 4) != 0) whole = at;
  }
  return indexFirst ? std::optional(whole) : std::nullopt;
}

// An uncompressed SWF movie cut mid-way (its writer writes the End tag and patches the header only
// when it finishes) keeps the whole tags it begins with, ended and counted as the writer ends them,
// so no reader meets a tag cut short. False when the file is no such movie, is whole, or cannot be
// written; `size` is then unchanged.
bool finishCutSWF(int fd, std::uint64_t &size) {
  unsigned char header[9];
  if (::pread(fd, header, sizeof header, 0) != ssize_t(sizeof header) ||
      std::memcmp(header, "FWS", 3) != 0)
    return false;
  const int rectBits = 5 + 4 * (header[8] >> 3);
  const std::uint64_t frameCountAt = 8 + std::uint64_t(rectBits + 7) / 8 + 2;
  std::uint64_t at = frameCountAt + 2;
  if (at > size) return false;   // cut inside the header
  std::uint32_t frames = 0;
  bool ended = false;
  while (!ended && at + 2 <= size) {
    unsigned char record[6];
    const ssize_t got = ::pread(fd, record, sizeof record, off_t(at));
    if (got < 2) break;
    const std::uint32_t code = qFromLittleEndian<quint16>(record) >> 6;
    std::uint64_t length = qFromLittleEndian<quint16>(record) & 0x3F;
    std::uint64_t headerLength = 2;
    if (length == 0x3F) {
      if (got < 6) break;
      length = qFromLittleEndian<quint32>(record + 2);
      headerLength = 6;
    }
    if (length > size - at - headerLength) break;
    at += headerLength + length;
    frames += code == SWFTag::ShowFrame ? 1 : 0;
    ended = code == SWFTag::End;
  }
  if (ended && at == size) return false;   // a whole movie
  if (::ftruncate(fd, off_t(at)) != 0) return false;
  if (!ended) {
    const unsigned char end[2] = {0, 0};
    if (::pwrite(fd, end, 2, off_t(at)) != 2) return false;
    at += 2;
  }
  const std::uint32_t length = std::uint32_t(std::min<std::uint64_t>(at, 0xFFFFFFFFu));
  unsigned char lengthBytes[4];
  qToLittleEndian<quint32>(length, lengthBytes);
  unsigned char frameBytes[2];
  qToLittleEndian<quint16>(quint16(std::min(frames, 0xFFFFu)), frameBytes);
  if (::pwrite(fd, lengthBytes, 4, 4) != 4 ||
      ::pwrite(fd, frameBytes, 2, off_t(frameCountAt)) != 2)
    return false;
  size = at;
  return true;
}

// Ends a movie cut mid-way after its last whole piece: a QuickTime or MPEG-4 movie after its last
// whole fragment, an SWF movie after its last whole tag (ended and counted as its writer ends
// one). Logs what it cut; returns the movie's length now.
std::uint64_t endAfterLastWholePiece(int fd, std::uint64_t size, const QByteArray &path) {
  if (const auto whole = wholeFragmentsLength(fd, size);
      whole && *whole < size && ::ftruncate(fd, off_t(*whole)) == 0) {
    HVLogWithPrefix(LogCategory::Normal,
                    "Cut the unfinished fragment off the recording %s (%lld of %lld bytes kept)",
                    path.constData(), static_cast<long long>(*whole),
                    static_cast<long long>(size));
    size = *whole;
  }
  if (std::uint64_t ended = size; finishCutSWF(fd, ended)) {
    HVLogWithPrefix(LogCategory::Normal,
                    "Ended the recording %s after its last whole tag (%lld bytes, %lld before)",
                    path.constData(), static_cast<long long>(ended),
                    static_cast<long long>(size));
    size = ended;
  }
  return size;
}

}  // namespace

PartialMovieFile::PartialMovieFile(int fd, QString partialPath, QString finalPath)
    : mFd(fd), mPartialPath(std::move(partialPath)), mFinalPath(std::move(finalPath)) {}

PartialMovieFile::PartialMovieFile(PartialMovieFile &&other) noexcept
    : mFd(std::exchange(other.mFd, -1)),
      mPartialPath(std::move(other.mPartialPath)),
      mFinalPath(std::move(other.mFinalPath)) {}

PartialMovieFile &PartialMovieFile::operator=(PartialMovieFile &&other) noexcept {
  if (this != &other) {
    discard();
    mFd = std::exchange(other.mFd, -1);
    mPartialPath = std::move(other.mPartialPath);
    mFinalPath = std::move(other.mFinalPath);
  }
  return *this;
}

PartialMovieFile::~PartialMovieFile() { discard(); }

std::expected<PartialMovieFile, RecordingError> PartialMovieFile::create(const QString &finalPath) {
  const QByteArray finalName = QFile::encodeName(finalPath);
  if (::access(finalName.constData(), F_OK) == 0)
    return recordingFailure(RecordingError::Kind::File,
                            QStringLiteral("%1 already exists").arg(finalPath));
  const QString partial = finalPath + QLatin1String(kSuffix);
  const int fd = ::open(QFile::encodeName(partial).constData(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return recordingFailure(RecordingError::Kind::File, failure("Cannot create", partial));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    RecordingError error{RecordingError::Kind::File, failure("Cannot lock", partial)};
    ::close(fd);
    ::unlink(QFile::encodeName(partial).constData());
    return std::unexpected(error);
  }
  return PartialMovieFile(fd, partial, finalPath);
}

bool PartialMovieFile::opensAsMovie(const QString &path) {
  if (!FFmpegLibrary::load()) return false;
  AVFormatContext *raw = nullptr;
  if (ffmpeg().avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
    return false;
  const AVInputContextPtr input(raw);
  if (ffmpeg().avformat_find_stream_info(input.get(), nullptr) < 0) return false;
  const int video = ffmpeg().av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video < 0) return false;
  // A movie's header alone (its writer stopped before the first fragment) holds no picture.
  const AVPacketPtr packet(ffmpeg().av_packet_alloc());
  if (!packet) return false;
  while (ffmpeg().av_read_frame(input.get(), packet.get()) >= 0) {
    const bool picture = packet->stream_index == video;
    ffmpeg().av_packet_unref(packet.get());
    if (picture) return true;
  }
  return false;
}

QStringList PartialMovieFile::keepAbandoned(const QString &folder) {
  QStringList kept;
  const QStringList names =
      QDir(folder).entryList({QStringLiteral("*") + QLatin1String(kSuffix)}, QDir::Files | QDir::Hidden);
  if (names.isEmpty()) return kept;
  // Without FFmpeg no file can be told to play: all are left as they are for a later start.
  if (const auto loaded = FFmpegLibrary::load(); !loaded) {
    HVLogWithPrefix(LogCategory::Error, "Interrupted recordings in %s left as they are: %s",
                    qPrintable(folder), qPrintable(loaded.error().text));
    return kept;
  }
  for (const QString &name : names) {
    const QString partial = QDir(folder).filePath(name);
    const QByteArray path = QFile::encodeName(partial);
    const FileDescriptor fd(::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    // A lock we can take belongs to nobody: the recording that wrote the file is gone. The lock is
    // held until the file has its new name, so two callers never both take it.
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
      continue;
    const QString finalPath = partial.chopped(qsizetype(std::strlen(kSuffix)));
    const QFileInfo finalInfo(finalPath);
    const QString source = finalInfo.path() + QLatin1Char('/') + finalInfo.completeBaseName() + QStringLiteral(".mov");
    if (finalInfo.suffix() == QLatin1String("mp4") && QFileInfo(source).isFile()) {
      ::unlink(path.constData());
      HVLogWithPrefix(LogCategory::Normal, "Removed the unfinished conversion %s; the recording is %s",
                      path.constData(), qPrintable(source));
      continue;
    }
    // A fragment or tag cut short is cut off: the movie then ends cleanly with the last whole one.
    info.st_size = off_t(endAfterLastWholePiece(fd.get(), std::uint64_t(info.st_size), path));
    const bool plays = info.st_size > 0 && opensAsMovie(partial);
    if (!plays && info.st_size == 0) {
      // Killed before anything reached the file (in the countdown, or before the first fragment).
      ::unlink(path.constData());
      HVLogWithPrefix(LogCategory::Normal,
                      "Removed the interrupted recording %s: nothing was written to it",
                      path.constData());
      continue;
    }
    // A movie that plays takes its final name; anything else, or a movie whose name is taken, is
    // kept aside beside it.
    QString target = plays ? finalPath : partial + QStringLiteral(".corrupt");
    std::errc failure{};
    const auto place = [&] {
      const auto renamed = FileUtilities::renameNoReplace(partial, target);
      failure = renamed ? std::errc{} : renamed.error();
      return renamed.has_value();
    };
    bool placed = place();
    for (int n = 1; n < 1000 && !placed && failure == std::errc::file_exists; ++n) {
      target = partial + QStringLiteral(".corrupt") + (plays && n == 1 ? QString() : QStringLiteral("-%1").arg(n));
      placed = place();
    }
    if (!placed) {
      HVLogWithPrefix(LogCategory::Error, "Could not keep the interrupted recording %s: %s", path.constData(),
                      qPrintable(FileUtilities::errnoText(static_cast<int>(failure))));
      continue;
    }
    if (plays && target == finalPath) {
      kept << target;
      HVLogWithPrefix(LogCategory::Normal, "Kept the interrupted recording as the capture %s", qPrintable(target));
    } else {
      HVLogWithPrefix(LogCategory::Normal | LogCategory::Error, "The interrupted recording %s %s; kept as %s",
                      path.constData(), plays ? "cannot take its name" : "does not play", qPrintable(target));
    }
  }
  return kept;
}

void PartialMovieFile::close() {
  if (mFd >= 0) ::close(std::exchange(mFd, -1));
}

std::expected<void, RecordingError> PartialMovieFile::flush() {
  if (mFd < 0)
    return recordingFailure(RecordingError::Kind::NotPrepared,
                            QStringLiteral("The recording file is already closed"));
  if (::fsync(mFd) != 0) {
    const int error = errno;
    HVLogWithPrefix(LogCategory::Error, "Cannot flush the recording %s: %s",
                    qPrintable(mPartialPath), qPrintable(FileUtilities::errnoText(error)));
    return recordingFailure(
        RecordingError::Kind::File,
        QStringLiteral("Cannot write the movie: %1").arg(FileUtilities::errnoText(error)));
  }
  return {};
}

std::expected<void, RecordingError> PartialMovieFile::commitFlushed() {
  if (mFd < 0)
    return recordingFailure(RecordingError::Kind::NotPrepared,
                            QStringLiteral("The recording file is already closed"));
  // Never replace a file that appeared at the final name meanwhile, on any file system.
  if (const auto renamed = FileUtilities::renameNoReplace(mPartialPath, mFinalPath); !renamed) {
    const int error = static_cast<int>(renamed.error());
    HVLogWithPrefix(LogCategory::Error, "Cannot rename the recording %s to %s: %s",
                    qPrintable(mPartialPath), qPrintable(mFinalPath),
                    qPrintable(FileUtilities::errnoText(error)));
    return recordingFailure(
        RecordingError::Kind::Unnamed,
        QStringLiteral("Cannot save the movie: %1").arg(FileUtilities::errnoText(error)));
  }
  close();
  return {};
}

bool PartialMovieFile::keepUnnamed(const RecordingError &error) {
  if (mFd < 0 || error.kind != RecordingError::Kind::Unnamed) return false;
  // Unlocked, it is what a recording cut by a kill leaves: keepAbandoned() names it.
  close();
  HVLogWithPrefix(LogCategory::Normal | LogCategory::Error,
                  "Kept the recording %s under its unfinished name: the next start names it",
                  qPrintable(mPartialPath));
  return true;
}

std::expected<void, RecordingError> PartialMovieFile::commit() {
  if (auto flushed = flush(); !flushed) return flushed;
  return commitFlushed();
}

std::expected<void, RecordingError> PartialMovieFile::commitWhatPlays() {
  if (mFd < 0)
    return recordingFailure(RecordingError::Kind::NotPrepared,
                            QStringLiteral("The recording file is already closed"));
  const QByteArray path = QFile::encodeName(mPartialPath);
  struct stat info {};
  const std::uint64_t size =
      ::fstat(mFd, &info) == 0 ? endAfterLastWholePiece(mFd, std::uint64_t(info.st_size), path) : 0;
  if (size == 0 || !opensAsMovie(mPartialPath)) {
    discard();
    HVLogWithPrefix(LogCategory::Error, "Removed the recording %s: nothing that plays was written",
                    path.constData());
    return recordingFailure(RecordingError::Kind::File,
                            QStringLiteral("Nothing that plays was written to %1").arg(mFinalPath));
  }
  // A disk that failed the writes or the flush before may fail this flush too: the movie plays as
  // it reads now, and the failure is what the user is already told.
  (void)flush();
  return commitFlushed();
}

void PartialMovieFile::discard() {
  if (mFd < 0) return;
  ::unlink(QFile::encodeName(mPartialPath).constData());
  close();
}

}  // namespace vesk
