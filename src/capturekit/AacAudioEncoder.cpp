/*
 * Builds an FFmpeg AAC encoder together with a resampler, from interleaved 16-bit samples to the
 * encoder's planar float format, and a sample FIFO. push converts the input in pieces into the
 * FIFO and encodes each full codec frame; flush encodes the remainder and drains the encoder.
 * Every packet produced goes to the caller's sink, and a codec or sink error stops the call and is
 * returned. Packet times count samples from zero.
 */
#include "capturekit/AacAudioEncoder.h"

namespace vesk {

std::expected<std::unique_ptr<AacAudioEncoder>, RecordingError> AacAudioEncoder::create(
    int sampleRate, int channels, bool globalHeader) {
  if (const auto loaded = FFmpegLibrary::load(); !loaded)
    return recordingFailure(RecordingError::Kind::SetupFailed, loaded.error().text);
  const AVCodec *codec = ffmpeg().avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec)
    return recordingFailure(RecordingError::Kind::Unsupported, QStringLiteral("No AAC encoder"));
  std::unique_ptr<AacAudioEncoder> encoder(new AacAudioEncoder);
  encoder->mContext.reset(ffmpeg().avcodec_alloc_context3(codec));
  AVCodecContext *c = encoder->mContext.get();
  c->sample_rate = sampleRate;
  c->sample_fmt = AV_SAMPLE_FMT_FLTP;
  ffmpeg().av_channel_layout_default(&c->ch_layout, channels);
  // 48 kbit/s per channel, for example 96 000 for stereo.
  c->bit_rate = 48000 * channels;
  // A time base of one sample, so pts set below advance by the sample count.
  c->time_base = {1, sampleRate};
  if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (int error = ffmpeg().avcodec_open2(c, codec, nullptr); error < 0)
    return recordingFailure(
        RecordingError::Kind::Codec,
        QStringLiteral("Cannot open the AAC encoder: %1").arg(avErrorText(error)));

  SwrContext *swr = nullptr;
  AVChannelLayout layout;
  // The input layout is the default for the channel count, the same as the encoder's. Only the
  // sample format changes; both rates are sampleRate.
  ffmpeg().av_channel_layout_default(&layout, channels);
  if (ffmpeg().swr_alloc_set_opts2(&swr, &c->ch_layout, c->sample_fmt, sampleRate, &layout,
                                   AV_SAMPLE_FMT_S16, sampleRate, 0, nullptr) < 0 ||
      ffmpeg().swr_init(swr) < 0) {
    ffmpeg().swr_free(&swr);
    return recordingFailure(RecordingError::Kind::Codec,
                            QStringLiteral("Cannot convert sound for AAC"));
  }
  encoder->mResampler.reset(swr);
  // Starts with room for four codec frames; av_audio_fifo_write grows the FIFO when more is
  // written.
  encoder->mFifo.reset(ffmpeg().av_audio_fifo_alloc(c->sample_fmt, channels, c->frame_size * 4));
  encoder->mFrame.reset(ffmpeg().av_frame_alloc());
  encoder->mPacket.reset(ffmpeg().av_packet_alloc());
  if (!encoder->mFifo || !encoder->mFrame || !encoder->mPacket)
    return recordingFailure(RecordingError::Kind::OutOfMemory, QStringLiteral("Out of memory"));
  return encoder;
}

std::expected<void, RecordingError> AacAudioEncoder::push(const std::int16_t *samples,
                                                          std::size_t frames,
                                                          const PacketSink &sink) {
  AVCodecContext *c = mContext.get();
  while (frames > 0) {
    // Convert in bounded pieces so a long buffer never needs one huge planar copy.
    const int piece = int(std::min<std::size_t>(frames, 8192));
    uint8_t **planes = nullptr;
    if (ffmpeg().av_samples_alloc_array_and_samples(&planes, nullptr, c->ch_layout.nb_channels,
                                                    piece, c->sample_fmt, 0) < 0)
      return recordingFailure(RecordingError::Kind::OutOfMemory, QStringLiteral("Out of memory"));
    const auto *in = reinterpret_cast<const uint8_t *>(samples);
    // In and out rates are equal, so a piece converts to about as many frames. A negative result
    // skips the FIFO write and fails below.
    const int converted = ffmpeg().swr_convert(mResampler.get(), planes, piece, &in, piece);
    const int stored = converted > 0
                           ? ffmpeg().av_audio_fifo_write(
                                 mFifo.get(), reinterpret_cast<void **>(planes), converted)
                           : converted;
    // Frees the sample buffer and then the pointer array, in the pair
    // av_samples_alloc_array_and_samples allocated.
    ffmpeg().av_freep(&planes[0]);
    ffmpeg().av_freep(&planes);
    if (stored < 0)
      return recordingFailure(RecordingError::Kind::Codec,
                              QStringLiteral("Cannot convert sound for AAC"));
    // Advances by frames times channels, because the input is interleaved.
    samples += std::size_t(piece) * std::size_t(c->ch_layout.nb_channels);
    frames -= std::size_t(piece);
    // Encoding after each piece leaves the FIFO with less than one codec frame before the next
    // piece arrives.
    if (auto encoded = encodeFrames(false, sink); !encoded) return encoded;
  }
  return {};
}

std::expected<void, RecordingError> AacAudioEncoder::encodeFrames(bool final,
                                                                  const PacketSink &sink) {
  AVCodecContext *c = mContext.get();
  // Only whole codec frames are sent, except at the end, when the shorter remainder is sent too.
  // With 1024-sample frames and 2500 buffered, push sends two and keeps 452, and flush then sends
  // those 452.
  while (ffmpeg().av_audio_fifo_size(mFifo.get()) >= c->frame_size ||
         (final && ffmpeg().av_audio_fifo_size(mFifo.get()) > 0)) {
    const int count = std::min(ffmpeg().av_audio_fifo_size(mFifo.get()), c->frame_size);
    // Unreferenced before reuse, so av_frame_get_buffer allocates fresh buffers while the encoder
    // may still hold the previous ones.
    ffmpeg().av_frame_unref(mFrame.get());
    mFrame->nb_samples = count;
    mFrame->format = c->sample_fmt;
    mFrame->sample_rate = c->sample_rate;
    ffmpeg().av_channel_layout_copy(&mFrame->ch_layout, &c->ch_layout);
    if (ffmpeg().av_frame_get_buffer(mFrame.get(), 0) < 0)
      return recordingFailure(RecordingError::Kind::OutOfMemory, QStringLiteral("Out of memory"));
    ffmpeg().av_audio_fifo_read(mFifo.get(), reinterpret_cast<void **>(mFrame->data), count);
    mFrame->pts = mNextPts;
    mNextPts += count;
    if (int error = ffmpeg().avcodec_send_frame(c, mFrame.get()); error < 0)
      return recordingFailure(RecordingError::Kind::Codec,
                              QStringLiteral("AAC encoding failed: %1").arg(avErrorText(error)));
    // Packets are taken out after each frame, so finished output does not pile up in the encoder.
    if (auto drained = drain(sink); !drained) return drained;
  }
  return {};
}

std::expected<void, RecordingError> AacAudioEncoder::drain(const PacketSink &sink) {
  while (true) {
    const int error = ffmpeg().avcodec_receive_packet(mContext.get(), mPacket.get());
    // EAGAIN means the encoder wants more input, and EOF means everything after the flush has come
    // out; both end the drain normally.
    if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return {};
    if (error < 0)
      return recordingFailure(RecordingError::Kind::Codec,
                              QStringLiteral("AAC encoding failed: %1").arg(avErrorText(error)));
    auto sunk = sink(mPacket.get());
    // Unreferenced after the sink whatever it returns, so mPacket is ready for the next packet; a
    // sink must reference or copy what it keeps.
    ffmpeg().av_packet_unref(mPacket.get());
    if (!sunk) return sunk;
  }
}

std::expected<void, RecordingError> AacAudioEncoder::flush(const PacketSink &sink) {
  if (auto encoded = encodeFrames(true, sink); !encoded) return encoded;
  // Sending no frame puts the encoder into draining, so it gives up the packets it still holds.
  ffmpeg().avcodec_send_frame(mContext.get(), nullptr);
  return drain(sink);
}

}  // namespace vesk
