#pragma once

#include "capturekit/FFmpegHandles.h"
#include "editors/EditorError.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <expected>
#include <optional>

namespace vesk {

// Reads one stream of a movie file (SWF or MPEG-4) and decodes it piece by piece: pictures as
// RGB32 images, sound as interleaved signed 16-bit stereo at 44.1 kHz, each with its time in
// seconds from the movie's start. Owned and used by one thread at a time.
class MovieDecoder {
 public:
  enum class Stream { Video, Audio };
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;

  struct Piece {
    double seconds = 0;
    QImage picture;     // Video
    QByteArray sound;   // Audio
  };

  // Error: the file does not open, or has no such stream or no decoder for it.
  static std::expected<MovieDecoder, EditorError> open(const QString &path, Stream stream);

  // The next piece; none at the end of the stream. Error: the file is damaged past decoding.
  std::expected<std::optional<Piece>, EditorError> next();

  // The stream's length in seconds (0 when the file does not say).
  double durationSeconds() const;
  QSize pictureSize() const;

 private:
  MovieDecoder() = default;
  std::optional<Piece> convert();

  AVInputContextPtr mFormat;
  AVCodecContextPtr mCodec;
  AVPacketPtr mPacket;
  AVFramePtr mFrame;
  SwsContextPtr mScaler;
  SwrContextPtr mResampler;
  Stream mStream = Stream::Video;
  int mIndex = -1;
  bool mDraining = false;
};

}  // namespace vesk
