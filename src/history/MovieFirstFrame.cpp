/*
 * Decodes the first video picture of a movie file with FFmpeg, which is loaded on demand, and
 * converts it to a 32-bit RGB QImage. read opens the file and picks the best video stream and its
 * decoder. It then feeds that stream's packets to the decoder until a frame comes out, flushing
 * the decoder at end of file. toImage checks the picture size and converts the frame with a
 * swscale context. A failure to open the file or find a video stream is Unreadable; every later
 * failure is NoPicture.
 */
#include "history/MovieFirstFrame.h"

#include <QFile>

#include "capturekit/FFmpegHandles.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace vesk::MovieFirstFrame {

namespace {

// A movie whose first picture does not come within this many packets is not worth waiting for.
constexpr int kMaxPackets = 2000;
// Larger pictures than this are refused rather than decoded into gigabytes.
constexpr int kMaxSide = 16384;

// The error text is the step's name followed by FFmpeg's message for the code.
BinError avError(BinError::Kind kind, const char *what, int code) {
  return {kind, QStringLiteral("%1: %2").arg(QLatin1String(what), avErrorText(code))};
}

std::unexpected<BinError> noPicture(const QString &text) {
  return std::unexpected(BinError{BinError::Kind::NoPicture, text});
}

std::expected<QImage, BinError> toImage(const AVFrame &frame) {
  // A width or height that is zero, negative or above 16384 is refused before any memory is taken.
  // The largest picture accepted, 16384 x 16384 at 4 bytes a pixel, takes 1 GiB.
  if (frame.width <= 0 || frame.height <= 0 || frame.width > kMaxSide || frame.height > kMaxSide) {
    return noPicture(
        QStringLiteral("picture size %1 x %2 refused").arg(frame.width).arg(frame.height));
  }
  // The output size matches the input, so the scaler only converts the pixel format;
  // AV_PIX_FMT_RGB32 has the same layout as QImage's Format_RGB32.
  const SwsContextPtr scaler(ffmpeg().sws_getContext(
      frame.width, frame.height, AVPixelFormat(frame.format), frame.width, frame.height,
      AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!scaler) {
    return noPicture(QStringLiteral("no conversion from the movie's pixel format"));
  }
  QImage image(frame.width, frame.height, QImage::Format_RGB32);
  if (image.isNull()) {
    return noPicture(QStringLiteral("out of memory for the picture"));
  }
  // Packed RGB has a single plane, so the QImage's own buffer and stride receive the converted
  // rows.
  uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
  int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
  ffmpeg().sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
  return image;
}

}  // namespace

std::expected<QImage, BinError> read(const QString &moviePath) {
  if (const auto loaded = FFmpegLibrary::load(); !loaded) {
    return noPicture(loaded.error().text);
  }
  AVFormatContext *rawFormat = nullptr;
  // Encoded the way the platform's file names are, for FFmpeg's C string path.
  const QByteArray path = QFile::encodeName(moviePath);
  if (const int code = ffmpeg().avformat_open_input(&rawFormat, path.constData(), nullptr, nullptr);
      code < 0) {
    return std::unexpected(avError(BinError::Kind::Unreadable, "open", code));
  }
  // Owned from here on; when the open fails, FFmpeg leaves nothing to free.
  const AVInputContextPtr format(rawFormat);
  if (const int code = ffmpeg().avformat_find_stream_info(format.get(), nullptr); code < 0) {
    return std::unexpected(avError(BinError::Kind::Unreadable, "stream info", code));
  }
  const AVCodec *decoder = nullptr;
  const int stream =
      ffmpeg().av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  // When no stream is found, its own error code is reported; a stream found without a usable
  // decoder reports decoder-not-found.
  if (stream < 0 || decoder == nullptr) {
    return std::unexpected(avError(BinError::Kind::Unreadable, "video stream",
                                   stream < 0 ? stream : AVERROR_DECODER_NOT_FOUND));
  }
  const AVCodecContextPtr codec(ffmpeg().avcodec_alloc_context3(decoder));
  if (!codec) {
    return noPicture(QStringLiteral("out of memory for the decoder"));
  }
  if (const int code =
          ffmpeg().avcodec_parameters_to_context(codec.get(), format->streams[stream]->codecpar);
      code < 0) {
    return std::unexpected(avError(BinError::Kind::NoPicture, "decoder parameters", code));
  }
  if (const int code = ffmpeg().avcodec_open2(codec.get(), decoder, nullptr); code < 0) {
    return std::unexpected(avError(BinError::Kind::NoPicture, "decoder", code));
  }
  const AVPacketPtr packet(ffmpeg().av_packet_alloc());
  const AVFramePtr frame(ffmpeg().av_frame_alloc());
  if (!packet || !frame) {
    return noPicture(QStringLiteral("out of memory for the frame"));
  }
  bool draining = false;
  // Each pass reads at most one packet. Packets of other streams and draining passes also count,
  // so the limit bounds every pass of the loop.
  for (int packets = 0; packets < kMaxPackets; ++packets) {
    if (!draining) {
      const int readCode = ffmpeg().av_read_frame(format.get(), packet.get());
      if (readCode < 0) {
        draining = true;
        ffmpeg().avcodec_send_packet(codec.get(), nullptr);  // flush what the decoder holds
      } else {
        const bool ours = packet->stream_index == stream;
        const int sendCode = ours ? ffmpeg().avcodec_send_packet(codec.get(), packet.get()) : 0;
        ffmpeg().av_packet_unref(packet.get());
        // EAGAIN from a send means the decoder wants frames taken out first, so it is not treated
        // as an error.
        if (sendCode < 0 && sendCode != AVERROR(EAGAIN)) {
          return std::unexpected(avError(BinError::Kind::NoPicture, "decode", sendCode));
        }
        if (!ours) {
          continue;
        }
      }
    }
    const int code = ffmpeg().avcodec_receive_frame(codec.get(), frame.get());
    if (code == 0) {
      return toImage(*frame);
    }
    // EOF ends the search. While draining, EAGAIN also ends it, since no more input will come.
    if (code == AVERROR_EOF || (draining && code == AVERROR(EAGAIN))) {
      break;
    }
    if (code != AVERROR(EAGAIN)) {
      return std::unexpected(avError(BinError::Kind::NoPicture, "decode", code));
    }
  }
  // Reached when the pass limit runs out or the decoder ends without giving a frame.
  return noPicture(QStringLiteral("no picture in %1").arg(moviePath));
}

}  // namespace vesk::MovieFirstFrame
