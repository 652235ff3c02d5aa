#include "capturekit/MPEG4Converter.h"

#include "capturekit/AacAudioEncoder.h"
#include "capturekit/FFmpegHandles.h"
#include "capturekit/PartialMovieFile.h"

#include <QFile>

#include <optional>
#include <vector>

extern "C" {
#include <libavutil/opt.h>
}

namespace vesk::MPEG4Converter {
namespace {

std::unexpected<RecordingError> failure(const QString &what, int code,
                                        RecordingError::Kind kind = RecordingError::Kind::File) {
  return recordingFailure(kind, QStringLiteral("%1: %2").arg(what, avErrorText(code)));
}

}  // namespace

std::expected<void, RecordingError> convert(const QString &moviePath, const QString &mp4Path,
                                            const Progress &progress, std::stop_token stop) {
  if (const auto loaded = FFmpegLibrary::load(); !loaded)
    return recordingFailure(RecordingError::Kind::SetupFailed, loaded.error().text);
  const QByteArray sourceName = QFile::encodeName(moviePath);
  AVFormatContext *rawInput = nullptr;
  if (int error = ffmpeg().avformat_open_input(&rawInput, sourceName.constData(), nullptr, nullptr);
      error < 0)
    return failure(QStringLiteral("Cannot open the recording"), error);
  AVInputContextPtr input(rawInput);
  if (int error = ffmpeg().avformat_find_stream_info(input.get(), nullptr); error < 0)
    return failure(QStringLiteral("Cannot read the recording"), error);

  auto file = PartialMovieFile::create(mp4Path);
  if (!file) return std::unexpected(file.error());
  const QByteArray partialName = QFile::encodeName(file->partialPath());
  AVFormatContext *rawOutput = nullptr;
  if (int error = ffmpeg().avformat_alloc_output_context2(&rawOutput, nullptr, "mp4",
                                                          partialName.constData());
      error < 0)
    return failure(QStringLiteral("Cannot create the MPEG-4 file"), error);
  AVOutputContextPtr output(rawOutput);

  // Per input stream: where its packets go, and for sound the decoder and AAC encoder between.
  struct Route {
    AVStream *out = nullptr;
    AVCodecContextPtr decoder;
    std::unique_ptr<AacAudioEncoder> aac;
  };
  std::vector<Route> routes(input->nb_streams);
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    AVStream *in = input->streams[i];
    Route &route = routes[i];
    if (in->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      route.out = ffmpeg().avformat_new_stream(output.get(), nullptr);
      if (!route.out)
        return recordingFailure(RecordingError::Kind::OutOfMemory, QStringLiteral("Out of memory"));
      ffmpeg().avcodec_parameters_copy(route.out->codecpar, in->codecpar);
      route.out->codecpar->codec_tag = 0;
      route.out->time_base = in->time_base;
      route.out->avg_frame_rate = in->avg_frame_rate;
    } else if (in->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      const AVCodec *decoder = ffmpeg().avcodec_find_decoder(in->codecpar->codec_id);
      if (!decoder)
        return recordingFailure(RecordingError::Kind::Unsupported,
                                QStringLiteral("The recording's sound cannot be read"));
      route.decoder.reset(ffmpeg().avcodec_alloc_context3(decoder));
      ffmpeg().avcodec_parameters_to_context(route.decoder.get(), in->codecpar);
      route.decoder->request_sample_fmt = AV_SAMPLE_FMT_S16;
      if (int error = ffmpeg().avcodec_open2(route.decoder.get(), decoder, nullptr); error < 0)
        return failure(QStringLiteral("Cannot read the recording's sound"), error,
                       RecordingError::Kind::Codec);
      if (route.decoder->sample_fmt != AV_SAMPLE_FMT_S16)
        return recordingFailure(RecordingError::Kind::Unsupported,
                                QStringLiteral("The recording's sound is not 16-bit PCM"));
      auto aac = AacAudioEncoder::create(route.decoder->sample_rate, route.decoder->ch_layout.nb_channels, true);
      if (!aac) return std::unexpected(aac.error());
      route.aac = std::move(*aac);
      route.out = ffmpeg().avformat_new_stream(output.get(), nullptr);
      if (!route.out)
        return recordingFailure(RecordingError::Kind::OutOfMemory, QStringLiteral("Out of memory"));
      ffmpeg().avcodec_parameters_from_context(route.out->codecpar, route.aac->context());
      route.out->time_base = route.aac->context()->time_base;
    }
  }

  if (int error = ffmpeg().avio_open(&output->pb, partialName.constData(), AVIO_FLAG_WRITE);
      error < 0)
    return failure(QStringLiteral("Cannot create the MPEG-4 file"), error);
  AVDictionary *options = nullptr;
  ffmpeg().av_dict_set(&options, "movflags", "+faststart", 0);
  const int headerError = ffmpeg().avformat_write_header(output.get(), &options);
  ffmpeg().av_dict_free(&options);
  if (headerError < 0) return failure(QStringLiteral("Cannot write the MPEG-4 file"), headerError);

  auto sinkFor = [&output](Route &route) {
    return [&output, &route](AVPacket *packet) -> std::expected<void, RecordingError> {
      packet->stream_index = route.out->index;
      ffmpeg().av_packet_rescale_ts(packet, route.aac->context()->time_base, route.out->time_base);
      if (int error = ffmpeg().av_interleaved_write_frame(output.get(), packet); error < 0)
        return failure(QStringLiteral("Cannot write the MPEG-4 file"), error);
      return {};
    };
  };

  const double duration = input->duration > 0 ? double(input->duration) / AV_TIME_BASE : 0.0;
  AVPacketPtr packet(ffmpeg().av_packet_alloc());
  AVFramePtr frame(ffmpeg().av_frame_alloc());
  if (!packet || !frame)
    return recordingFailure(RecordingError::Kind::OutOfMemory, QStringLiteral("Out of memory"));
  double lastReported = -1;
  while (true) {
    if (stop.stop_requested())
      return recordingFailure(RecordingError::Kind::Stopped,
                              QStringLiteral("The conversion was stopped"));
    const int readError = ffmpeg().av_read_frame(input.get(), packet.get());
    if (readError == AVERROR_EOF) break;
    if (readError < 0) return failure(QStringLiteral("Cannot read the recording"), readError);
    Route &route = routes[std::size_t(packet->stream_index)];
    AVStream *in = input->streams[packet->stream_index];
    if (progress && duration > 0 && packet->dts != AV_NOPTS_VALUE) {
      const double done = std::clamp(packet->dts * av_q2d(in->time_base) / duration, 0.0, 1.0);
      if (done - lastReported >= 0.01) progress(lastReported = done);
    }
    if (!route.out) {
      ffmpeg().av_packet_unref(packet.get());
    } else if (!route.decoder) {
      packet->stream_index = route.out->index;
      ffmpeg().av_packet_rescale_ts(packet.get(), in->time_base, route.out->time_base);
      packet->pos = -1;
      if (int error = ffmpeg().av_interleaved_write_frame(output.get(), packet.get()); error < 0)
        return failure(QStringLiteral("Cannot write the MPEG-4 file"), error);
    } else {
      const int sent = ffmpeg().avcodec_send_packet(route.decoder.get(), packet.get());
      ffmpeg().av_packet_unref(packet.get());
      if (sent < 0)
        return failure(QStringLiteral("Cannot read the recording's sound"), sent,
                       RecordingError::Kind::Codec);
      while (ffmpeg().avcodec_receive_frame(route.decoder.get(), frame.get()) == 0) {
        auto pushed = route.aac->push(reinterpret_cast<const std::int16_t *>(frame->data[0]),
                                      std::size_t(frame->nb_samples), sinkFor(route));
        ffmpeg().av_frame_unref(frame.get());
        if (!pushed) return pushed;
      }
    }
  }
  for (Route &route : routes)
    if (route.aac)
      if (auto flushed = route.aac->flush(sinkFor(route)); !flushed) return flushed;
  if (int error = ffmpeg().av_write_trailer(output.get()); error < 0)
    return failure(QStringLiteral("Cannot finish the MPEG-4 file"), error);
  if (int error = ffmpeg().avio_closep(&output->pb); error < 0)
    return failure(QStringLiteral("Cannot write the MPEG-4 file"), error);
  output.reset();
  if (progress) progress(1.0);
  return file->commit();
}

}  // namespace vesk::MPEG4Converter
