/*
 * Writes a SWF movie as frames arrive: one screen-video stream on a black stage, with uncompressed
 * 16-bit PCM sound blocks after each frame's picture. prepare checks the capture, creates the
 * encoder, the partial file and the tag writer, and writes the header tags. videoEvent writes one
 * frame per slot, filling missed slots with frames that carry no picture. audioEvent only queues
 * sound under mSoundMutex, and writeFrame takes that queue each frame. finish pads or trims the
 * sound to the picture's length, patches the frame count, and commits the file, keeping what plays
 * if something failed.
 */
#include "capturekit/RealTimeSWFCapture.h"

#include "capturekit/SetupException.h"
#include "log/HVLog.h"

#include <QFile>

#include <cmath>

namespace vesk {
namespace {

// The character id shared by DefineVideoStream, PlaceObject2 and every VideoFrame tag, so they all
// refer to one video object.
constexpr std::uint16_t kVideoCharacter = 1;
constexpr std::uint8_t kScreenVideoCodec = 3;
constexpr std::uint8_t kUncompressedLittleEndian = 3;

// Only these four rates have a SWF rate code; for any other, such as 48000, this returns nullopt
// and prepare rejects the sound.
std::optional<std::uint8_t> swfRateCode(int sampleRate) {
  switch (sampleRate) {
    case 5512: return 0;
    case 11025: return 1;
    case 22050: return 2;
    case 44100: return 3;
    default: return std::nullopt;
  }
}

}  // namespace

RealTimeSWFCapture::RealTimeSWFCapture(std::string outputPath, std::uint32_t width, std::uint32_t height,
                                       long keyFrameRate, std::uint32_t pixelFormat)
    : mOutputPath(std::move(outputPath)),
      mWidth(width),
      mHeight(height),
      mKeyFrameRate(keyFrameRate),
      mPixelFormat(pixelFormat) {}

RealTimeSWFCapture::~RealTimeSWFCapture() = default;

void RealTimeSWFCapture::setSWFTag(const char *text, int number) {
  // A null text still gives a non-empty string (" 5" for number 5), so once this is called,
  // prepare always writes the Metadata tag.
  mCreatorText = std::string(text ? text : "") + ' ' + std::to_string(number);
}

void RealTimeSWFCapture::prepare(const VideoStreamFormat &video, const std::optional<AudioStreamFormat> &audio) {
  if (video.image.width != mWidth || video.image.height != mHeight || video.image.pixelFormat != mPixelFormat)
    throw SetupException("The screen capture does not match the SWF writer", 0);
  if (audio && (!swfRateCode(audio->sampleRate) || audio->channels < 1 || audio->channels > 2))
    throw SetupException("SWF movies cannot carry sound at " + std::to_string(audio->sampleRate) + " Hz", audio->sampleRate);
  mVideo = video;
  mAudio = audio;
  auto encoder = ScreenVideoEncoder::create(mWidth, mHeight, mEncoderOptions);
  if (!encoder) throw SetupException(encoder.error().text.toStdString(), 0);
  mEncoder = std::move(*encoder);
  auto file = PartialMovieFile::create(QString::fromStdString(mOutputPath));
  if (!file) throw SetupException(file.error().text.toStdString(), 0);
  mFile.emplace(std::move(*file));

  // Sizes are in twips, 20 per pixel: 640 wide becomes 12800. The stage is mControllerHeight
  // taller than the picture.
  const std::uint32_t stageHeight = mHeight + std::uint32_t(mControllerHeight);
  auto writer = SWFTagWriter::open(mFile->fd(), {8, mWidth * 20, stageHeight * 20, video.frameRate});
  if (!writer) throw SetupException(writer.error().text.toStdString(), 0);
  mWriter = std::move(*writer);

  // File attributes: metadata present (bit 4).
  mWriter->tag(SWFTag::FileAttributes, SWFBody().u32(mCreatorText.empty() ? 0 : 0x10));
  // Escaping keeps '<', '>' and '&' in the creator text from breaking the RDF/XML.
  if (!mCreatorText.empty()) {
    std::string escaped;
    for (char c : mCreatorText) {
      if (c == '<') escaped += "&lt;";
      else if (c == '>') escaped += "&gt;";
      else if (c == '&') escaped += "&amp;";
      else escaped += c;
    }
    mWriter->tag(SWFTag::Metadata,
                 SWFBody().text("<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                                "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
                                "<xmp:CreatorTool>" + escaped + "</xmp:CreatorTool></rdf:Description></rdf:RDF>"));
  }
  mWriter->tag(SWFTag::SetBackgroundColor, SWFBody().u8(0).u8(0).u8(0));
  SWFBody stream;
  // The second u16 is the frame count, written as 0 here and patched by finish once the count is
  // known.
  stream.u16(kVideoCharacter).u16(0).u16(std::uint16_t(mWidth)).u16(std::uint16_t(mHeight)).u8(0).u8(kScreenVideoCodec);
  // The offset is recorded 2 bytes into the body, just past the character id, which is where that
  // frame count sits.
  mNumFramesOffset = mWriter->nextBodyOffset(SWFTag::DefineVideoStream, stream.size(), 2);
  mWriter->tag(SWFTag::DefineVideoStream, stream);
  if (mAudio) {
    // Bits 2-3 hold the rate code, bit 1 marks 16-bit and bit 0 marks stereo: 44100 Hz stereo
    // gives 3<<2|2|1 = 15. The next byte adds codec 3 in its high nibble.
    const std::uint8_t format = std::uint8_t(*swfRateCode(mAudio->sampleRate) << 2 | 1 << 1 | (mAudio->channels == 2));
    // Samples per frame, rounded: 44100 Hz at 30 fps gives 1470.
    const auto perFrame = std::uint16_t(std::lround(mAudio->sampleRate / video.frameRate));
    mWriter->tag(SWFTag::SoundStreamHead2,
                 SWFBody().u8(format).u8(std::uint8_t(kUncompressedLittleEndian << 4 | format)).u16(perFrame));
  }
  // By default there is a key frame every 10 s of frames, and never fewer than one: 30 fps gives
  // 300.
  if (mKeyFrameRate <= 0) mKeyFrameRate = std::max(1L, std::lround(video.frameRate * 10));
  // Write errors collect in the writer, so one check here covers every tag above.
  if (mWriter->failed()) throw SetupException("Cannot write the movie " + mOutputPath, errno);
}

// Raw samples go out as 2 bytes each. The count is kept in frames, so stereo divides by two.
// Clearing leaves the vector ready for reuse.
void RealTimeSWFCapture::writeSound(std::vector<std::int16_t> &samples) {
  if (samples.empty()) return;
  mWriter->tag(SWFTag::SoundStreamBlock,
               std::span(reinterpret_cast<const std::uint8_t *>(samples.data()), samples.size() * 2));
  mSoundFramesWritten += samples.size() / std::size_t(mAudio->channels);
  samples.clear();
}

void RealTimeSWFCapture::writeFrame(const CaptureBuffer *buffer, bool key) {
  // The ratio is the slot number, truncated to 16 bits.
  const auto ratio = std::uint16_t(mSlotsWritten);
  if (buffer) {
    // The video is placed with the first picture and moved to each later one.
    mWriter->tag(SWFTag::PlaceObject2, !mPrevious ? SWFBody().u8(0x12).u16(1).u16(kVideoCharacter).u16(ratio)
                                                  : SWFBody().u8(0x11).u16(1).u16(ratio));
    mPacket.clear();
    // Inter frames are encoded against the previous buffer; a key frame passes null and stands
    // alone.
    if (auto encoded = mEncoder->encode(*buffer, key ? nullptr : mPrevious.get(), mPacket); !encoded) {
      HVLogWithPrefix(LogCategory::Error, "SWF frame not encoded: %s",
                      qPrintable(encoded.error().text));
      // After an encode failure the slot gets no ShowFrame, and mFailed stops every later write.
      mEncodeFailure = encoded.error();
      mFailed = true;
      return;
    }
    // The packet is led by the frame-type byte of FLV video (1 key, 2 inter; codec 3): FFmpeg,
    // which the movie's readers use, expects it in SWF video frames too.
    SWFBody frame;
    frame.u16(kVideoCharacter).u16(ratio).u8(std::uint8_t((key ? 0x10 : 0x20) | kScreenVideoCodec)).bytes(mPacket);
    mWriter->tag(SWFTag::VideoFrame, frame);
  }
  if (mAudio) {
    {
      // Swapping under the lock holds up the audio thread only for the swap. The sound that
      // arrived since the last frame then follows this frame's picture.
      std::lock_guard lock(mSoundMutex);
      mSoundOut.swap(mSoundPending);
    }
    writeSound(mSoundOut);
  }
  // A slot with no buffer still ends here, so the player keeps showing the last picture for it.
  mWriter->tag(SWFTag::ShowFrame, std::span<const std::uint8_t>());
  ++mSlotsWritten;
  if (mWriter->failed()) mFailed = true;
}

void RealTimeSWFCapture::videoEvent(VideoInput *, CaptureBuffer &buffer) {
  // Counted before the checks, so buffers dropped after a failure are counted too.
  mFramesTaken.fetch_add(1, std::memory_order_relaxed);
  if (mFailed || !mWriter) return;
  // Slots missed before this buffer show the previous picture: frames without a video tag.
  while (mSlotsWritten < buffer.frameIndex() && !mFailed) writeFrame(nullptr, false);
  // mFramesSinceKey counts pictures only, not empty slots. With an interval of 300, pictures 1,
  // 301 and so on are key frames.
  const bool key = !mPrevious || mFramesSinceKey >= mKeyFrameRate;
  writeFrame(&buffer, key);
  mFramesSinceKey = key ? 1 : mFramesSinceKey + 1;
  // The reference keeps this buffer alive as the base for the next inter frame; finish releases
  // it.
  mPrevious = ObjectRef<CaptureBuffer>(&buffer);
}

void RealTimeSWFCapture::audioEvent(AudioInput *, const std::int16_t *samples, std::size_t frames) {
  if (!mAudio || frames == 0) return;
  std::lock_guard lock(mSoundMutex);
  mSoundPending.insert(mSoundPending.end(), samples, samples + frames * std::size_t(mAudio->channels));
}

std::expected<FinishedMovie, RecordingError> RealTimeSWFCapture::finish(FinishMode mode) {
  mPrevious.reset();
  if (!mWriter || !mFile)
    return recordingFailure(RecordingError::Kind::NotPrepared,
                            QStringLiteral("The recording was never prepared"));
  if (mode == FinishMode::Discard) {
    mWriter.reset();
    mFile->discard();
    return FinishedMovie{};
  }
  if (mAudio) {
    // The sound ends with the picture: what is missing up to the last frame's end is silence,
    // sound beyond it is cut.
    const auto target = std::uint64_t(std::llround(double(mSlotsWritten) * mAudio->sampleRate / mVideo.frameRate));
    std::vector<std::int16_t> rest;
    {
      std::lock_guard lock(mSoundMutex);
      rest.swap(mSoundPending);
    }
    const std::uint64_t have = mSoundFramesWritten + rest.size() / std::size_t(mAudio->channels);
    if (have < target) rest.resize(rest.size() + (target - have) * std::size_t(mAudio->channels), 0);
    else if (const std::uint64_t extra = std::min<std::uint64_t>(have - target, rest.size() / std::size_t(mAudio->channels)))
      rest.resize(rest.size() - extra * std::size_t(mAudio->channels));
    writeSound(rest);
  }
  // Frame counts past 0xFFFF saturate rather than wrap.
  mWriter->patchU16Later(mNumFramesOffset, std::uint16_t(std::min<std::int64_t>(mSlotsWritten, 0xFFFF)));
  auto written = mWriter->finish(std::uint16_t(std::min<std::int64_t>(mSlotsWritten, 0xFFFF)));
  mWriter.reset();
  // A disk may fail only the last flush (a network or failing volume): the movie written whole is
  // then kept as one cut short, below.
  std::expected<void, RecordingError> flushed;
  // The flush runs only when the writer finished and no frame failed; otherwise flushed keeps its
  // default success.
  if (written && !mFailed) flushed = mFile->flush();
  if (written && !mFailed && flushed) {
    if (auto committed = mFile->commitFlushed(); !committed) {
      if (!mFile->keepUnnamed(committed.error())) return std::unexpected(committed.error());
      return FinishedMovie{std::nullopt, committed.error()};
    }
    return FinishedMovie{};
  }
  // The file holds every tag written before the failure: the movie is kept up to the last whole
  // one.
  const RecordingError failure =
      !written ? written.error() : !flushed ? flushed.error() : mEncodeFailure;
  // If even the playable part cannot be named, keepUnnamed decides whether the file survives under
  // another name.
  if (auto kept = mFile->commitWhatPlays(); !kept) {
    if (!mFile->keepUnnamed(kept.error())) return std::unexpected(failure);
    return FinishedMovie{failure, kept.error()};
  }
  HVLogWithPrefix(LogCategory::Normal, "SWF recording cut short, kept as %s: %s",
                  mOutputPath.c_str(), qPrintable(failure.text));
  return FinishedMovie{failure, std::nullopt};
}

}  // namespace vesk
