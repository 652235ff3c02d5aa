#pragma once

#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace vesk::test {

// What ffprobe reads from a movie: each stream's codec, size and rate, and where its packets end.
struct ProbedStream {
  QString type;          // "video" or "audio"
  QString codec;         // ffprobe's codec name ("flashsv", "h264", "pcm_s16le", "aac", ...)
  int width = 0;
  int height = 0;
  double frameRate = 0;  // r_frame_rate
  int sampleRate = 0;
  int channels = 0;
  int packets = 0;
  double start = 0;      // first packet's time, seconds
  double end = 0;        // last packet's time plus its duration, seconds
};

struct ProbedMovie {
  QString format;
  QList<ProbedStream> streams;
  std::optional<ProbedStream> stream(const QString &type) const;
};

// Runs ffprobe on `path`; an error when ffprobe cannot read it.
std::expected<ProbedMovie, QString> probeMovie(const QString &path);

// Mean volume of the movie's sound in dB (ffmpeg's volumedetect), or none without sound.
std::optional<double> meanVolumeDb(const QString &path);

// Decodes every video frame to RGB24 through ffmpeg; frame i is bytes [i*w*h*3, (i+1)*w*h*3).
std::expected<QByteArray, QString> decodeFramesRGB(const QString &path);

// Decodes every stream of the movie whole through ffmpeg; what ffmpeg reports when a packet is cut
// short or damaged.
std::expected<void, QString> decodesWhole(const QString &path);

}  // namespace vesk::test
