#pragma once

#include "capturekit/CaptureHandler.h"
#include "capturekit/ObjectRef.h"
#include "capturekit/PartialMovieFile.h"
#include "capturekit/SWFTagWriter.h"
#include "capturekit/ScreenVideoEncoder.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

// Writes an SWF movie as frames arrive: one video stream in the Screen Video codec (a key frame
// every `keyFrameRate` frames, unchanged blocks skipped in between) and, when the recorder has
// sound, an uncompressed 16-bit PCM sound stream carried in per-frame blocks. Missed frame slots
// become frames that only repeat the previous picture, so the movie keeps the frame rate and the
// sound stays in step. The file is written under a ".partial" name and gets its own name only when
// finished.
//
// Threads: videoEvent on the recorder's video thread (block compression spread over a worker pool),
// audioEvent on its audio thread, prepare and finish on the driving thread.
class RealTimeSWFCapture : public CaptureHandler {
 public:
  // `keyFrameRate` 0: one key frame every ten seconds of movie.
  RealTimeSWFCapture(std::string outputPath, std::uint32_t width, std::uint32_t height, long keyFrameRate,
                     std::uint32_t pixelFormat);
  ~RealTimeSWFCapture() override;

  // Space below the picture (pixels) kept free on the stage for a player's controls.
  void setControllerHeight(int height) { mControllerHeight = std::max(0, height); }
  // Names the program that made the movie, in the file's metadata.
  void setSWFTag(const char *text, int number);

  void prepare(const VideoStreamFormat &video, const std::optional<AudioStreamFormat> &audio) override;
  void videoEvent(VideoInput *input, CaptureBuffer &buffer) override;
  void audioEvent(AudioInput *input, const std::int16_t *samples, std::size_t frames) override;
  std::expected<FinishedMovie, RecordingError> finish(FinishMode mode) override;

  // Frame buffers taken so far (each may stand for several frames).
  std::int64_t framesTaken() const { return mFramesTaken.load(std::memory_order_relaxed); }
  // The first write error, once one happened (the recording should stop).
  bool failed() const { return mFailed.load(std::memory_order_relaxed); }
  const std::string &outputPath() const { return mOutputPath; }
  // Sound channels of the prepared movie (1 before prepare).
  int streamChannels() const { return mAudio ? mAudio->channels : 1; }

 private:
  void writeFrame(const CaptureBuffer *buffer, bool key);
  void writeSound(std::vector<std::int16_t> &samples);

  std::string mOutputPath;
  std::uint32_t mWidth;
  std::uint32_t mHeight;
  long mKeyFrameRate;
  std::uint32_t mPixelFormat;
  int mControllerHeight = 0;
  std::string mCreatorText;
  ScreenVideoEncoder::Options mEncoderOptions;

  VideoStreamFormat mVideo;
  std::optional<AudioStreamFormat> mAudio;
  std::optional<PartialMovieFile> mFile;
  std::unique_ptr<SWFTagWriter> mWriter;
  std::unique_ptr<ScreenVideoEncoder> mEncoder;
  std::uint64_t mNumFramesOffset = 0;

  // Video thread only.
  ObjectRef<CaptureBuffer> mPrevious;   // the last picture sent, compared with the next one
  std::int64_t mSlotsWritten = 0;       // SWF frames so far
  std::int64_t mFramesSinceKey = 0;
  std::vector<std::uint8_t> mPacket;
  std::vector<std::int16_t> mSoundOut;
  std::uint64_t mSoundFramesWritten = 0;
  RecordingError mEncodeFailure;   // why a frame could not be encoded, once mFailed says so

  std::mutex mSoundMutex;
  std::vector<std::int16_t> mSoundPending;   // guarded by mSoundMutex

  std::atomic<std::int64_t> mFramesTaken{0};
  std::atomic<bool> mFailed{false};
};

}  // namespace vesk
