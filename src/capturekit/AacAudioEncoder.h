#pragma once

#include "capturekit/FFmpegHandles.h"
#include "capturekit/RecordingError.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

namespace vesk {

// Turns interleaved signed 16-bit sound into AAC packets (FFmpeg's own encoder), whatever the size
// of the pieces it is fed. Packet times are in samples (time base 1 / sample rate). One thread.
class AacAudioEncoder {
 public:
  using PacketSink = std::function<std::expected<void, RecordingError>(AVPacket *)>;

  // `globalHeader` for containers that keep the decoder configuration out of band (MOV, MP4).
  static std::expected<std::unique_ptr<AacAudioEncoder>, RecordingError> create(int sampleRate,
                                                                                int channels,
                                                                                bool globalHeader);
  const AVCodecContext *context() const { return mContext.get(); }

  std::expected<void, RecordingError> push(const std::int16_t *samples, std::size_t frames,
                                           const PacketSink &sink);
  // Encodes what is buffered and drains the encoder.
  std::expected<void, RecordingError> flush(const PacketSink &sink);

 private:
  AacAudioEncoder() = default;
  std::expected<void, RecordingError> encodeFrames(bool final, const PacketSink &sink);
  std::expected<void, RecordingError> drain(const PacketSink &sink);

  AVCodecContextPtr mContext;
  SwrContextPtr mResampler;
  AVAudioFifoPtr mFifo;
  AVFramePtr mFrame;
  AVPacketPtr mPacket;
  std::int64_t mNextPts = 0;
};

}  // namespace vesk
