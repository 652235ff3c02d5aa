#include "capturekit/RealTimeQTCapture.h"

#include "capturekit/SetupException.h"
#include "capturekit/WorkerPool.h"
#include "log/HVLog.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/opt.h>
}

namespace vesk {
namespace {

std::optional<AVPixelFormat> sourceFormat(std::uint32_t pixelFormat) {
  switch (pixelFormat) {
    case HVNPixelFormat::BGRA:
      return AV_PIX_FMT_BGRA;
    case HVNPixelFormat::RGBA:
      return AV_PIX_FMT_RGBA;
    case HVNPixelFormat::ARGB32:
      return AV_PIX_FMT_ARGB;
    case HVNPixelFormat::ABGR:
      return AV_PIX_FMT_ABGR;
    default:
      return std::nullopt;
  }
}

[[noreturn]] void setupFailed(const std::string &what, int code) {
  throw SetupException(what, code);
}

}  // namespace

RealTimeQTCapture::RealTimeQTCapture(std::string outputPath, std::uint32_t width,
                                     std::uint32_t height, std::uint32_t codecType,
                                     std::uint32_t codecQuality, long keyFrameRate,
                                     std::uint32_t pixelFormat)
    : mOutputPath(std::move(outputPath)),
      mWidth(width),
      mHeight(height),
      mCodecType(codecType),
      mCodecQuality(codecQuality),
      mKeyFrameRate(keyFrameRate),
      mPixelFormat(pixelFormat) {}

RealTimeQTCapture::~RealTimeQTCapture() { stopEncoder(); }

int RealTimeQTCapture::crfForQuality(std::uint32_t codecQuality) {
  // 1024 lossless; 768 (high) 20; 512 (normal) 23; 256 (low) 25; 0 (minimum) 28.
  if (codecQuality >= 1024) return 0;
  return int(std::lround(28.0 - std::min<std::uint32_t>(codecQuality, 1023) * 8.0 / 768.0));
}

void RealTimeQTCapture::prepare(const VideoStreamFormat &video,
                                const std::optional<AudioStreamFormat> &audio) {
  if (video.image.width != mWidth || video.image.height != mHeight ||
      video.image.pixelFormat != mPixelFormat)
    setupFailed("The screen capture does not match the QuickTime writer", 0);
  const auto pixels = sourceFormat(mPixelFormat);
  if (!pixels) setupFailed("Unsupported screen pixel format", int(mPixelFormat));
  if (mCodecType != QTCodec::H264) setupFailed("Unsupported video codec", int(mCodecType));
  if (audio && mAudioCodecType != QTCodec::PCM && mAudioCodecType != QTCodec::AAC)
    setupFailed("Unsupported audio codec", int(mAudioCodecType));
  // 4:2:0 needs even sizes: the last odd column and row are left out.
  const int width = int(mWidth & ~1u);
  const int height = int(mHeight & ~1u);
  if (width < 2 || height < 2) setupFailed("The recorded area is too small", 0);
  mVideo = video;
  mAudio = audio;
  if (const auto loaded = FFmpegLibrary::load(); !loaded)
    setupFailed(loaded.error().text.toStdString(), 0);

  auto file = PartialMovieFile::create(QString::fromStdString(mOutputPath));
  if (!file) setupFailed(file.error().text.toStdString(), 0);
  mFile.emplace(std::move(*file));
  const QByteArray partialPath = QFile::encodeName(mFile->partialPath());

  AVFormatContext *output = nullptr;
  if (int error =
          ffmpeg().avformat_alloc_output_context2(&output, nullptr, "mov", partialPath.constData());
      error < 0)
    setupFailed("Cannot create the movie: " + avErrorText(error).toStdString(), error);
  mOutput.reset(output);

  const AVCodec *codec = ffmpeg().avcodec_find_encoder_by_name("libx264");
  if (!codec) setupFailed("No H.264 encoder", 0);
  mVideoCodec.reset(ffmpeg().avcodec_alloc_context3(codec));
  AVCodecContext *c = mVideoCodec.get();
  c->width = width;
  c->height = height;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  const AVRational rate = ffmpeg().av_d2q(video.frameRate, 100000);
  c->time_base = av_inv_q(rate);
  c->framerate = rate;
  c->gop_size = mKeyFrameRate > 0 ? int(mKeyFrameRate) : int(std::lround(video.frameRate * 10));
  c->color_primaries = AVCOL_PRI_BT709;
  c->color_trc = AVCOL_TRC_BT709;
  c->colorspace = AVCOL_SPC_BT709;
  c->color_range = AVCOL_RANGE_MPEG;
  if (mOutput->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // x264's frame threads each keep whole frames of their own (about 25 MB a thread at 1080p, 12
  // threads on 8 cores): slice threads share one frame at a time and give the same picture at the
  // same rate factor (a file some tenths of a percent larger), so memory stays flat however many
  // cores there are. The look-ahead (10 frames at veryfast) is kept: it is what the rate factor
  // spends its bits by.
  c->thread_type = FF_THREAD_SLICE;
  c->thread_count = int(WorkerPool::defaultWorkers(3)) + 1;
  ffmpeg().av_opt_set(c->priv_data, "preset", mPreset.c_str(), 0);
  ffmpeg().av_opt_set_double(c->priv_data, "crf", crfForQuality(mCodecQuality), 0);
  // Every frame x264 looks ahead or holds for B-frames is a whole picture of its own, about 6 MB at
  // 1080p, and each reference 10 MB (veryfast: 10 ahead, 3 B-frames, B-frames as references):
  // 3 ahead, 2 B-frames and no B-frame references keep some 70 MB less in flight, and screen
  // content comes out at the same quality (SSIM) in a file of the same size or smaller.
  ffmpeg().av_opt_set(c->priv_data, "x264-params", "rc-lookahead=3:bframes=2:b-pyramid=none", 0);
  if (int error = ffmpeg().avcodec_open2(c, codec, nullptr); error < 0)
    setupFailed("Cannot open the H.264 encoder: " + avErrorText(error).toStdString(), error);
  mVideoStream = ffmpeg().avformat_new_stream(mOutput.get(), nullptr);
  if (!mVideoStream) setupFailed("Out of memory", 0);
  ffmpeg().avcodec_parameters_from_context(mVideoStream->codecpar, c);
  mVideoStream->time_base = c->time_base;
  mVideoStream->avg_frame_rate = rate;

  if (mAudio) {
    mAudioStream = ffmpeg().avformat_new_stream(mOutput.get(), nullptr);
    if (!mAudioStream) setupFailed("Out of memory", 0);
    mAudioStream->time_base = {1, mAudio->sampleRate};
    if (mAudioCodecType == QTCodec::AAC) {
      auto aac = AacAudioEncoder::create(mAudio->sampleRate, mAudio->channels, true);
      if (!aac) setupFailed(aac.error().text.toStdString(), 0);
      mAac = std::move(*aac);
      ffmpeg().avcodec_parameters_from_context(mAudioStream->codecpar, mAac->context());
    } else {
      AVCodecParameters *p = mAudioStream->codecpar;
      p->codec_type = AVMEDIA_TYPE_AUDIO;
      p->codec_id = AV_CODEC_ID_PCM_S16LE;
      p->format = AV_SAMPLE_FMT_S16;
      p->sample_rate = mAudio->sampleRate;
      ffmpeg().av_channel_layout_default(&p->ch_layout, mAudio->channels);
      p->bits_per_coded_sample = 16;
      p->block_align = 2 * mAudio->channels;
      p->bit_rate = std::int64_t(mAudio->sampleRate) * 16 * mAudio->channels;
    }
  }

  if (int error = ffmpeg().avio_open(&mOutput->pb, partialPath.constData(), AVIO_FLAG_WRITE);
      error < 0)
    setupFailed("Cannot open the movie: " + avErrorText(error).toStdString(), error);
  // Written in fragments of a quarter second, each with its own index, instead of one index at
  // the end: a recording cut by kill -9, a lost X server or a full disk plays up to its last whole
  // fragment, and the index no longer grows in memory for the length of the recording. A fragment
  // is cut when the first packet past it arrives, and x264 holds some 0.4 s of pictures for its
  // look-ahead and B-frames, so a kill loses less than a second (with fragments of a second, up to
  // 1.5 s, and all of the first 1.4 s). Each fragment costs some 200 bytes. The movie's header
  // waits for the first fragment (delay_moov), which tells it how far x264's B-frames delay the
  // first picture: written at once it could not say, and picture and sound would start apart.
  // Each fragment reaches the file as soon as it is cut, not when the write buffer fills.
  AVDictionary *options = nullptr;
  ffmpeg().av_dict_set(&options, "movflags", "+delay_moov+default_base_moof", 0);
  ffmpeg().av_dict_set(&options, "frag_duration", "250000", 0);
  ffmpeg().av_dict_set(&options, "flush_packets", "1", 0);
  const int headerError = ffmpeg().avformat_write_header(mOutput.get(), &options);
  ffmpeg().av_dict_free(&options);
  if (headerError < 0)
    setupFailed("Cannot write the movie: " + avErrorText(headerError).toStdString(), headerError);
  mHeaderWritten = true;

  mScaler.reset(ffmpeg().sws_getContext(width, height, *pixels, width, height, AV_PIX_FMT_YUV420P,
                                        SWS_POINT, nullptr, nullptr, nullptr));
  if (!mScaler) setupFailed("Cannot convert the screen pixels", 0);
  // Screen pixels are full-range RGB; the movie is limited-range BT.709.
  ffmpeg().sws_setColorspaceDetails(mScaler.get(), ffmpeg().sws_getCoefficients(SWS_CS_ITU709), 1,
                                    ffmpeg().sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16,
                                    1 << 16);
  mVideoPacket.reset(ffmpeg().av_packet_alloc());
  if (!mVideoPacket) setupFailed("Out of memory", 0);
  for (int i = 0; i < kPictures; ++i) {
    AVFramePtr picture(ffmpeg().av_frame_alloc());
    if (!picture) setupFailed("Out of memory", 0);
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = width;
    picture->height = height;
    if (int error = ffmpeg().av_frame_get_buffer(picture.get(), 0); error < 0)
      setupFailed("Out of memory", error);
    mFreePictures.push_back(std::move(picture));
  }
  mEncoder = std::jthread([this] { encodeLoop(); });
}

void RealTimeQTCapture::fail(RecordingError error) {
  std::lock_guard lock(mMuxMutex);
  if (!mFailed.exchange(true)) {
    mFailure = std::move(error);
    HVLogWithPrefix(LogCategory::Error, "QuickTime recording failed: %s",
                    qPrintable(mFailure.text));
  }
}

std::expected<void, RecordingError> RealTimeQTCapture::writePacket(AVPacket *packet,
                                                                   AVStream *stream,
                                                                   AVRational from) {
  packet->stream_index = stream->index;
  ffmpeg().av_packet_rescale_ts(packet, from, stream->time_base);
  std::lock_guard lock(mMuxMutex);
  if (int error = ffmpeg().av_interleaved_write_frame(mOutput.get(), packet); error < 0)
    return recordingFailure(RecordingError::Kind::File,
                            QStringLiteral("Cannot write the movie: %1").arg(avErrorText(error)));
  return {};
}

std::expected<void, RecordingError> RealTimeQTCapture::drainVideo() {
  while (true) {
    const int error = ffmpeg().avcodec_receive_packet(mVideoCodec.get(), mVideoPacket.get());
    if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return {};
    if (error < 0)
      return recordingFailure(RecordingError::Kind::Codec,
                              QStringLiteral("H.264 encoding failed: %1").arg(avErrorText(error)));
    if (mVideoPacket->duration == 0) mVideoPacket->duration = 1;
    auto written = writePacket(mVideoPacket.get(), mVideoStream, mVideoCodec->time_base);
    ffmpeg().av_packet_unref(mVideoPacket.get());
    if (!written) return written;
  }
}

void RealTimeQTCapture::videoEvent(VideoInput *, CaptureBuffer &buffer) {
  if (mFailed || !mEncoder.joinable() || buffer.frameIndex() <= mLastSlot) return;
  AVFramePtr picture;
  {
    // With every picture queued the encoder is behind: waiting here keeps the screen buffer, so
    // the grab runs short of buffers and counts the slots it misses.
    std::unique_lock lock(mPictureMutex);
    mPicturesChanged.wait(lock, [&] { return !mFreePictures.empty() || mFailed; });
    if (mFailed) return;
    picture = std::move(mFreePictures.back());
    mFreePictures.pop_back();
  }
  // The encoder may still hold a reference to the picture's memory: then it gets fresh memory.
  if (int error = ffmpeg().av_frame_make_writable(picture.get()); error < 0) {
    fail({RecordingError::Kind::OutOfMemory, avErrorText(error)});
  } else {
    const std::uint8_t *source[1] = {buffer.data()};
    const int stride[1] = {int(buffer.bytesPerRow())};
    ffmpeg().sws_scale(mScaler.get(), source, stride, 0, picture->height, picture->data,
                       picture->linesize);
    picture->pts = buffer.frameIndex();
    mLastSlot = buffer.frameIndex();
  }
  {
    std::lock_guard lock(mPictureMutex);
    if (mFailed)
      mFreePictures.push_back(std::move(picture));
    else
      mQueuedPictures.push_back(std::move(picture));
  }
  mPicturesChanged.notify_all();
}

void RealTimeQTCapture::encodeLoop() {
  // Runs until finish or destruction says no more pictures come and the queue is empty.
  while (true) {
    AVFramePtr picture;
    {
      std::unique_lock lock(mPictureMutex);
      mPicturesChanged.wait(lock, [&] { return !mQueuedPictures.empty() || mNoMorePictures; });
      if (mQueuedPictures.empty()) return;
      picture = std::move(mQueuedPictures.front());
      mQueuedPictures.pop_front();
    }
    if (!mFailed) {
      if (int error = ffmpeg().avcodec_send_frame(mVideoCodec.get(), picture.get()); error < 0)
        fail({RecordingError::Kind::Codec,
              QStringLiteral("H.264 encoding failed: %1").arg(avErrorText(error))});
      else if (auto drained = drainVideo(); !drained)
        fail(drained.error());
    }
    {
      std::lock_guard lock(mPictureMutex);
      mFreePictures.push_back(std::move(picture));
    }
    mPicturesChanged.notify_all();
  }
}

void RealTimeQTCapture::stopEncoder() {
  {
    std::lock_guard lock(mPictureMutex);
    mNoMorePictures = true;
  }
  mPicturesChanged.notify_all();
  if (mEncoder.joinable()) mEncoder.join();
}

// PCM goes into the movie in packets of a tenth of a second: PulseAudio hands sound over a few
// milliseconds at a time, and every packet is an entry of the movie's index and a trip through the
// muxer.
std::expected<void, RecordingError> RealTimeQTCapture::writeSound(const std::int16_t *samples,
                                                                  std::size_t frames) {
  mSoundFrames += frames;
  if (mAac)
    return mAac->push(samples, frames, [this](AVPacket *packet) {
      return writePacket(packet, mAudioStream, mAac->context()->time_base);
    });
  const auto channels = std::size_t(mAudio->channels);
  mPendingSound.insert(mPendingSound.end(), samples, samples + frames * channels);
  if (mPendingSound.size() < std::size_t(mAudio->sampleRate / 10) * channels) return {};
  return writePendingSound();
}

std::expected<void, RecordingError> RealTimeQTCapture::writePendingSound() {
  if (mPendingSound.empty()) return {};
  const auto channels = std::size_t(mAudio->channels);
  const std::size_t frames = mPendingSound.size() / channels;
  const std::size_t bytes = frames * channels * 2;
  AVPacketPtr packet(ffmpeg().av_packet_alloc());
  if (!packet || ffmpeg().av_new_packet(packet.get(), int(bytes)) < 0)
    return recordingFailure(RecordingError::Kind::OutOfMemory, QStringLiteral("Out of memory"));
  std::memcpy(packet->data, mPendingSound.data(), bytes);
  packet->pts = packet->dts = std::int64_t(mSoundFrames - frames);
  packet->duration = std::int64_t(frames);
  packet->flags |= AV_PKT_FLAG_KEY;
  mPendingSound.clear();
  return writePacket(packet.get(), mAudioStream, {1, mAudio->sampleRate});
}

void RealTimeQTCapture::audioEvent(AudioInput *, const std::int16_t *samples, std::size_t frames) {
  if (mFailed || !mAudioStream || frames == 0) return;
  if (auto written = writeSound(samples, frames); !written) fail(written.error());
}

std::expected<FinishedMovie, RecordingError> RealTimeQTCapture::finish(FinishMode mode) {
  if (!mFile)
    return recordingFailure(RecordingError::Kind::NotPrepared,
                            QStringLiteral("The recording was never prepared"));
  // Every queued picture is encoded (or, after a failure, let go) before the encoder is flushed.
  stopEncoder();
  if (mode == FinishMode::Discard || !mHeaderWritten) {
    mOutput.reset();
    mFile->discard();
    if (mode == FinishMode::Discard) return FinishedMovie{};
    return recordingFailure(RecordingError::Kind::NotPrepared,
                            QStringLiteral("The movie was never started"));
  }
  if (!mFailed) {
    ffmpeg().avcodec_send_frame(mVideoCodec.get(), nullptr);
    if (auto drained = drainVideo(); !drained) fail(drained.error());
  }
  if (!mFailed && mAudioStream) {
    // The sound runs to the end of the last frame: a short tail is completed with silence.
    const auto target =
        std::uint64_t(std::llround(double(mLastSlot + 1) * mAudio->sampleRate / mVideo.frameRate));
    if (mSoundFrames < target) {
      const std::vector<std::int16_t> silence(
          (target - mSoundFrames) * std::size_t(mAudio->channels), 0);
      if (auto written = writeSound(silence.data(), silence.size() / std::size_t(mAudio->channels));
          !written)
        fail(written.error());
    }
    if (!mFailed) {
      auto flushed = writePendingSound();
      if (flushed && mAac)
        flushed = mAac->flush([this](AVPacket *packet) {
          return writePacket(packet, mAudioStream, mAac->context()->time_base);
        });
      if (!flushed) fail(flushed.error());
    }
  }
  if (!mFailed) {
    std::lock_guard lock(mMuxMutex);
    if (int error = ffmpeg().av_write_trailer(mOutput.get()); error < 0) {
      mFailure = {RecordingError::Kind::File,
                  QStringLiteral("Cannot finish the movie: %1").arg(avErrorText(error))};
      mFailed = true;
    } else if (int error = ffmpeg().avio_closep(&mOutput->pb); error < 0) {
      mFailure = {RecordingError::Kind::File,
                  QStringLiteral("Cannot write the movie: %1").arg(avErrorText(error))};
      mFailed = true;
    }
  }
  mOutput.reset();
  if (!mFailed) {
    // A disk may fail only the last flush (a network or failing volume): the movie written whole
    // is then kept as one cut short, below.
    if (auto flushed = mFile->flush(); !flushed) {
      std::lock_guard lock(mMuxMutex);
      mFailure = flushed.error();
      mFailed = true;
    } else if (auto committed = mFile->commitFlushed(); !committed) {
      if (!mFile->keepUnnamed(committed.error())) return std::unexpected(committed.error());
      return FinishedMovie{std::nullopt, committed.error()};
    } else {
      return FinishedMovie{};
    }
  }
  // Every fragment out before the failure is whole on disk with its own index: the movie is kept
  // up to the last of them.
  const RecordingError failure = [this] {
    std::lock_guard lock(mMuxMutex);
    return mFailure;
  }();
  if (auto kept = mFile->commitWhatPlays(); !kept) {
    if (!mFile->keepUnnamed(kept.error())) return std::unexpected(failure);
    return FinishedMovie{failure, kept.error()};
  }
  HVLogWithPrefix(LogCategory::Normal, "QuickTime recording cut short, kept as %s: %s",
                  mOutputPath.c_str(), qPrintable(failure.text));
  return FinishedMovie{failure, std::nullopt};
}

}  // namespace vesk
