// Movie files the program opens: the preview's decoder (pictures and sound), the history's first
// picture and the check that keeps an interrupted recording. FFmpeg reads by path, so the bytes go
// to an in-memory file named through /proc.
#include "FuzzTarget.h"

#include <QString>

#include <sys/mman.h>
#include <unistd.h>

#include "capturekit/PartialMovieFile.h"
#include "editors/preview/MovieDecoder.h"
#include "history/MovieFirstFrame.h"

extern "C" {
#include <libavutil/log.h>
}

using namespace vesk;

namespace {

// A damaged file may hold a great many pieces; these are enough to reach every decoder's paths.
constexpr int kMaxPieces = 64;

void decode(const QString &path, MovieDecoder::Stream stream) {
  auto decoder = MovieDecoder::open(path, stream);
  if (!decoder) {
    return;
  }
  for (int i = 0; i < kMaxPieces; ++i) {
    const auto piece = decoder->next();
    if (!piece || !*piece) {
      return;
    }
    if (stream == MovieDecoder::Stream::Video) {
      FUZZ_CHECK(!(*piece)->picture.isNull());
    } else {
      FUZZ_CHECK((*piece)->sound.size() % (MovieDecoder::kChannels * 2) == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const int quiet = (av_log_set_level(AV_LOG_QUIET), 0);
  (void)quiet;
  const int fd = ::memfd_create("movie", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    FUZZ_CHECK(n > 0);
    written += std::size_t(n);
  }
  const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
  decode(path, MovieDecoder::Stream::Video);
  decode(path, MovieDecoder::Stream::Audio);
  if (const auto first = MovieFirstFrame::read(path)) {
    FUZZ_CHECK(!first->isNull());
  }
  PartialMovieFile::opensAsMovie(path);
  ::close(fd);
  return 0;
}
