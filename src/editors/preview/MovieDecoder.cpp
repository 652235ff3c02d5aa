/*
 * Opens a movie with FFmpeg, picks the best stream of the requested kind and opens a decoder for
 * it. next() then alternates between pulling decoded frames and feeding packets of that stream.
 * convert() turns each frame into a Piece through a scaler or resampler that is kept across
 * frames. Failures come back as an EditorError carrying FFmpeg's error text.
 */
#include "editors/preview/MovieDecoder.h"

#include <QFile>

namespace vesk {
namespace {

// The message is the step name, a colon, then FFmpeg's text for the code.
std::unexpected<EditorError> failure(EditorError::Kind kind, const char *what, int code) {
  return editorFailure(kind, QStringLiteral("%1: %2").arg(QLatin1String(what), avErrorText(code)));
}

}  // namespace

std::expected<MovieDecoder, EditorError> MovieDecoder::open(const QString &path, Stream stream) {
  if (const auto loaded = FFmpegLibrary::load(); !loaded)
    return editorFailure(EditorError::Kind::Unreadable, loaded.error().text);
  MovieDecoder decoder;
  decoder.mStream = stream;
  AVFormatContext *raw = nullptr;
  const QByteArray name = QFile::encodeName(path);
  if (const int code = ffmpeg().avformat_open_input(&raw, name.constData(), nullptr, nullptr);
      code < 0)
    return failure(EditorError::Kind::Unreadable, "open", code);
  // Given to mFormat at once, so the context belongs to the decoder for every later return.
  decoder.mFormat.reset(raw);
  if (const int code = ffmpeg().avformat_find_stream_info(raw, nullptr); code < 0)
    return failure(EditorError::Kind::Unreadable, "stream info", code);
  const AVCodec *codec = nullptr;
  decoder.mIndex = ffmpeg().av_find_best_stream(
      raw, stream == Stream::Video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  // A negative index is FFmpeg's own error code; a stream found without a decoder reports
  // AVERROR_DECODER_NOT_FOUND instead.
  if (decoder.mIndex < 0 || !codec)
    return failure(EditorError::Kind::NoStream, stream == Stream::Video ? "no picture" : "no sound",
                   decoder.mIndex < 0 ? decoder.mIndex : AVERROR_DECODER_NOT_FOUND);
  decoder.mCodec.reset(ffmpeg().avcodec_alloc_context3(codec));
  decoder.mPacket.reset(ffmpeg().av_packet_alloc());
  decoder.mFrame.reset(ffmpeg().av_frame_alloc());
  if (!decoder.mCodec || !decoder.mPacket || !decoder.mFrame)
    return editorFailure(EditorError::Kind::OutOfMemory, QStringLiteral("out of memory"));
  if (const int code = ffmpeg().avcodec_parameters_to_context(
          decoder.mCodec.get(), raw->streams[decoder.mIndex]->codecpar);
      code < 0)
    return failure(EditorError::Kind::Unreadable, "decoder parameters", code);
  if (const int code = ffmpeg().avcodec_open2(decoder.mCodec.get(), codec, nullptr); code < 0)
    return failure(EditorError::Kind::Unreadable, "decoder", code);
  return decoder;
}

double MovieDecoder::durationSeconds() const {
  if (!mFormat || mFormat->duration <= 0) return 0;
  return double(mFormat->duration) / AV_TIME_BASE;
}

QSize MovieDecoder::pictureSize() const { return mCodec ? QSize(mCodec->width, mCodec->height) : QSize(); }

std::expected<std::optional<MovieDecoder::Piece>, EditorError> MovieDecoder::next() {
  for (;;) {
    // Receive comes before send because one packet can yield several frames, and the decoder
    // accepts no more input until those are taken.
    const int received = ffmpeg().avcodec_receive_frame(mCodec.get(), mFrame.get());
    if (received == 0) {
      std::optional<Piece> piece = convert();
      ffmpeg().av_frame_unref(mFrame.get());
      // A frame that convert() cannot use, such as one with no size, is dropped and the next one
      // is tried.
      if (piece) return piece;
      continue;
    }
    if (received == AVERROR_EOF) return std::optional<Piece>();
    if (received != AVERROR(EAGAIN)) return failure(EditorError::Kind::Damaged, "decode", received);
    // Once draining, no packets are read any more, so EAGAIN here also ends the stream.
    if (mDraining) return std::optional<Piece>();
    const int read = ffmpeg().av_read_frame(mFormat.get(), mPacket.get());
    if (read < 0) {
      // The end of the file: what the decoder still holds comes out next.
      mDraining = true;
      ffmpeg().avcodec_send_packet(mCodec.get(), nullptr);
      continue;
    }
    // Packets of other streams are skipped. A packet rejected as invalid data is skipped too, so
    // one corrupt packet does not end decoding.
    const bool ours = mPacket->stream_index == mIndex;
    const int sent = ours ? ffmpeg().avcodec_send_packet(mCodec.get(), mPacket.get()) : 0;
    ffmpeg().av_packet_unref(mPacket.get());
    if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA)
      return failure(EditorError::Kind::Damaged, "decode", sent);
  }
}

std::optional<MovieDecoder::Piece> MovieDecoder::convert() {
  const AVFrame &frame = *mFrame;
  const AVRational base = mFormat->streams[mIndex]->time_base;
  // Example: time base 1/90000, stream start 3600 and timestamp 93600 give (93600 − 3600) / 90000
  // = 1.0 seconds; a frame with no timestamp is placed at 0.
  const int64_t pts = frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
  const int64_t start = mFormat->streams[mIndex]->start_time != AV_NOPTS_VALUE ? mFormat->streams[mIndex]->start_time : 0;
  Piece piece;
  piece.seconds = pts == AV_NOPTS_VALUE ? 0 : double(pts - start) * av_q2d(base);
  if (mStream == Stream::Video) {
    if (frame.width <= 0 || frame.height <= 0) return std::nullopt;
    // The cached context is reused while size and pixel format stay the same and rebuilt
    // otherwise; release() hands the old one over so that it is not freed twice.
    mScaler.reset(ffmpeg().sws_getCachedContext(
        mScaler.release(), frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
        frame.height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!mScaler) return std::nullopt;
    QImage picture(frame.width, frame.height, QImage::Format_RGB32);
    if (picture.isNull()) return std::nullopt;
    // RGB32 is packed, so one plane and one stride suffice.
    uint8_t *planes[4] = {picture.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(picture.bytesPerLine()), 0, 0, 0};
    ffmpeg().sws_scale(mScaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    piece.picture = std::move(picture);
    return piece;
  }
  // Built once, from the first audio frame's layout, format and rate.
  if (!mResampler) {
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext *raw = nullptr;
    if (ffmpeg().swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_S16, kSampleRate,
                                     &mFrame->ch_layout, AVSampleFormat(frame.format),
                                     frame.sample_rate, 0, nullptr) < 0)
      return std::nullopt;
    mResampler.reset(raw);
    if (ffmpeg().swr_init(raw) < 0) {
      mResampler.reset();
      return std::nullopt;
    }
  }
  // An upper bound on output samples that includes what the resampler still buffers.
  const int capacity = ffmpeg().swr_get_out_samples(mResampler.get(), frame.nb_samples);
  if (capacity <= 0) return std::nullopt;
  // Two bytes per 16-bit sample per channel, so 1024 samples need 4096 bytes; the array is cut to
  // the converted count afterwards.
  piece.sound.resize(qsizetype(capacity) * kChannels * 2);
  uint8_t *out[1] = {reinterpret_cast<uint8_t *>(piece.sound.data())};
  const int converted =
      ffmpeg().swr_convert(mResampler.get(), out, capacity,
                           const_cast<const uint8_t **>(frame.extended_data), frame.nb_samples);
  if (converted <= 0) return std::nullopt;
  piece.sound.resize(qsizetype(converted) * kChannels * 2);
  return piece;
}

}  // namespace vesk
