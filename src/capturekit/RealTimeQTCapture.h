#pragma once

#include "capturekit/AacAudioEncoder.h"
#include "capturekit/CaptureHandler.h"
#include "capturekit/FFmpegHandles.h"
#include "capturekit/PartialMovieFile.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vesk {

// Four-character codes of the codecs a QuickTime recording can use.
namespace QTCodec {
inline constexpr std::uint32_t H264 = 0x61766331;  // 'avc1'
inline constexpr std::uint32_t PCM = 0x6C70636D;   // 'lpcm'
inline constexpr std::uint32_t AAC = 0x61616320;   // 'aac '
}  // namespace QTCodec

// Writes a QuickTime movie (.mov) as frames arrive, through FFmpeg: H.264 (libx264, 4:2:0, so the
// picture is cut to even width and height) and 16-bit PCM or AAC sound. Each frame is stamped with
// its frame slot, so missed slots lengthen the previous frame instead of shifting later ones. The
// file is written under a ".partial" name and gets its own name only when finished.
//
// Threads: videoEvent on the recorder's video thread converts each frame to 4:2:0 and queues it for
// the encoder thread, which runs x264 (itself threaded), so the screen buffer goes back to the grab
// at once and conversion and encoding overlap; audioEvent on the recorder's audio thread (sound and
// pictures meet only in the muxer, under a lock); prepare and finish on the driving thread.
class RealTimeQTCapture : public CaptureHandler {
 public:
  // `codecQuality` on QuickTime's 0..1024 scale (768 high); `keyFrameRate` 0 = one per 10 s.
  RealTimeQTCapture(std::string outputPath, std::uint32_t width, std::uint32_t height,
                    std::uint32_t codecType, std::uint32_t codecQuality, long keyFrameRate,
                    std::uint32_t pixelFormat);
  ~RealTimeQTCapture() override;

  void setAudioCodecType(std::uint32_t codecType) { mAudioCodecType = codecType; }

  void prepare(const VideoStreamFormat &video,
               const std::optional<AudioStreamFormat> &audio) override;
  void videoEvent(VideoInput *input, CaptureBuffer &buffer) override;
  void audioEvent(AudioInput *input, const std::int16_t *samples, std::size_t frames) override;
  std::expected<FinishedMovie, RecordingError> finish(FinishMode mode) override;

  bool failed() const { return mFailed.load(std::memory_order_relaxed); }
  const std::string &outputPath() const { return mOutputPath; }
  int streamChannels() const { return mAudio ? mAudio->channels : 1; }
  // x264's rate factor for a QuickTime quality value.
  static int crfForQuality(std::uint32_t codecQuality);

 private:
  std::expected<void, RecordingError> writePacket(AVPacket *packet, AVStream *stream,
                                                  AVRational from);
  std::expected<void, RecordingError> drainVideo();
  std::expected<void, RecordingError> writeSound(const std::int16_t *samples, std::size_t frames);
  std::expected<void, RecordingError> writePendingSound();
  void fail(RecordingError error);
  void encodeLoop();
  void stopEncoder();

  std::string mOutputPath;
  std::uint32_t mWidth;
  std::uint32_t mHeight;
  std::uint32_t mCodecType;
  std::uint32_t mCodecQuality;
  long mKeyFrameRate;
  std::uint32_t mPixelFormat;
  std::uint32_t mAudioCodecType = QTCodec::PCM;
  std::string mPreset = "veryfast";

  VideoStreamFormat mVideo;
  std::optional<AudioStreamFormat> mAudio;
  std::optional<PartialMovieFile> mFile;
  AVOutputContextPtr mOutput;
  AVStream *mVideoStream = nullptr;
  AVStream *mAudioStream = nullptr;
  AVCodecContextPtr mVideoCodec;
  SwsContextPtr mScaler;
  AVPacketPtr mVideoPacket;  // encoder thread
  std::unique_ptr<AacAudioEncoder> mAac;
  std::int64_t mLastSlot = -1;              // video thread
  std::uint64_t mSoundFrames = 0;           // audio thread (and finish, after the inputs stopped)
  std::vector<std::int16_t> mPendingSound;  // the same: PCM not yet in a packet
  bool mHeaderWritten = false;

  std::mutex mMuxMutex;  // the muxer and mFailure
  RecordingError mFailure;
  std::atomic<bool> mFailed{false};

  // Converted pictures between the video thread and the encoder thread: a few, reused, so the
  // queue holds at most that many frames (3 MB each at 1080p).
  static constexpr int kPictures = 3;
  std::mutex mPictureMutex;
  std::condition_variable mPicturesChanged;
  std::vector<AVFramePtr> mFreePictures;
  std::deque<AVFramePtr> mQueuedPictures;
  bool mNoMorePictures = false;
  std::jthread mEncoder;
};

}  // namespace vesk
