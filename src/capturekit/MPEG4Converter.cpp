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
  const QByteArray sourceName = QFile::encodeName(moviePath);
  AVFormatContext *rawInput = nullptr;
  if (int error = avformat_open_input(&rawInput, sourceName.constData(), nullptr, nullptr); error < 0)
    return failure(QStringLiteral("Cannot open the recording"), error);
  AVInputContextPtr input(rawInput);
  if (int error = avformat_find_stream_info(input.get(), nullptr); error < 0)
    return failure(QStringLiteral("Cannot read the recording"), error);

  auto file = PartialMovieFile::create(mp4Path);
  if (!file) return std::unexpected(file.error());
  const QByteArray partialName = QFile::encodeName(file->partialPath());
  AVFormatContext *rawOutput = nullptr;
  if (int error = avformat_alloc_output_context2(&rawOutput, nullptr, "mp4", partialName.constData()); error < 0)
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
      route.out = avformat_new_stream(output.get(), nullptr);
      if (!route.out)
        return recordingFailure(RecordingError::Kind::OutOfMemory, QStringLiteral("Out of memory"));
      avcodec_parameters_copy(route.out->codecpar, in->codecpar);
      route.out->codecpar->codec_tag = 0;
      route.out->time_base = in->time_base;
      route.out->avg_frame_rate = in->avg_frame_rate;
    } else if (in->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      const AVCodec *decoder = avcodec_find_decoder(in->codecpar->codec_id);
      if (!decoder)
        return recordingFailure(RecordingError::Kind::Unsupported,
                                QStringLiteral("The recording's sound cannot be read"));
      route.decoder.reset(avcodec_alloc_context3(decoder));
      avcodec_parameters_to_context(route.decoder.get(), in->codecpar);
      route.decoder->request_sample_fmt = AV_SAMPLE_FMT_S16;
      if (int error = avcodec_open2(route.decoder.get(), decoder, nullptr); error < 0)
        return failure(QStringLiteral("Cannot read the recording's sound"), error,
                       RecordingError::Kind::Codec);
      if (route.decoder->sample_fmt != AV_SAMPLE_FMT_S16)
        return recordingFailure(RecordingError::Kind::Unsupported,
                                QStringLiteral("The recording's sound is not 16-bit PCM"));
      auto aac = AacAudioEncoder::create(route.decoder->sample_rate, route.decoder->ch_layout.nb_channels, true);
      if (!aac) return std::unexpected(aac.error());
      route.aac = std::move(*aac);
      route.out = avformat_new_stream(output.get(), nullptr);
      if (!route.out)
        return recordingFailure(RecordingError::Kind::OutOfMemory, QStringLiteral("Out of memory"));
      avcodec_parameters_from_context(route.out->codecpar, route.aac->context());
      route.out->time_base = route.aac->context()->time_base;
    }
  }

  if (int error = avio_open(&output->pb, partialName.constData(), AVIO_FLAG_WRITE); error < 0)
    return failure(QStringLiteral("Cannot create the MPEG-4 file"), error);
  AVDictionary *options = nullptr;
  av_dict_set(&options, "movflags", "+faststart", 0);
  const int headerError = avformat_write_header(output.get(), &options);
  av_dict_free(&options);
  if (headerError < 0) return failure(QStringLiteral("Cannot write the MPEG-4 file"), headerError);

  auto sinkFor = [&output](Route &route) {
    return [&output, &route](AVPacket *packet) -> std::expected<void, RecordingError> {
      packet->stream_index = route.out->index;
      av_packet_rescale_ts(packet, route.aac->context()->time_base, route.out->time_base);
      if (int error = av_interleaved_write_frame(output.get(), packet); error < 0)
        return failure(QStringLiteral("Cannot write the MPEG-4 file"), error);
      return {};
    };
  };

  const double duration = input->duration > 0 ? double(input->duration) / AV_TIME_BASE : 0.0;
  AVPacketPtr packet(av_packet_alloc());
  AVFramePtr frame(av_frame_alloc());
  if (!packet || !frame)
    return recordingFailure(RecordingError::Kind::OutOfMemory, QStringLiteral("Out of memory"));
  double lastReported = -1;
  while (true) {
    if (stop.stop_requested())
      return recordingFailure(RecordingError::Kind::Stopped,
                              QStringLiteral("The conversion was stopped"));
    const int readError = av_read_frame(input.get(), packet.get());
    if (readError == AVERROR_EOF) break;
    if (readError < 0) return failure(QStringLiteral("Cannot read the recording"), readError);
    Route &route = routes[std::size_t(packet->stream_index)];
    AVStream *in = input->streams[packet->stream_index];
    if (progress && duration > 0 && packet->dts != AV_NOPTS_VALUE) {
      const double done = std::clamp(packet->dts * av_q2d(in->time_base) / duration, 0.0, 1.0);
      if (done - lastReported >= 0.01) progress(lastReported = done);
    }
    if (!route.out) {
      av_packet_unref(packet.get());
    } else if (!route.decoder) {
      packet->stream_index = route.out->index;
      av_packet_rescale_ts(packet.get(), in->time_base, route.out->time_base);
      packet->pos = -1;
      if (int error = av_interleaved_write_frame(output.get(), packet.get()); error < 0)
        return failure(QStringLiteral("Cannot write the MPEG-4 file"), error);
    } else {
      const int sent = avcodec_send_packet(route.decoder.get(), packet.get());
      av_packet_unref(packet.get());
      if (sent < 0)
        return failure(QStringLiteral("Cannot read the recording's sound"), sent,
                       RecordingError::Kind::Codec);
      while (avcodec_receive_frame(route.decoder.get(), frame.get()) == 0) {
        auto pushed = route.aac->push(reinterpret_cast<const std::int16_t *>(frame->data[0]),
                                      std::size_t(frame->nb_samples), sinkFor(route));
        av_frame_unref(frame.get());
        if (!pushed) return pushed;
      }
    }
  }
  for (Route &route : routes)
    if (route.aac)
      if (auto flushed = route.aac->flush(sinkFor(route)); !flushed) return flushed;
  if (int error = av_write_trailer(output.get()); error < 0)
    return failure(QStringLiteral("Cannot finish the MPEG-4 file"), error);
  if (int error = avio_closep(&output->pb); error < 0)
    return failure(QStringLiteral("Cannot write the MPEG-4 file"), error);
  output.reset();
  if (progress) progress(1.0);
  return file->commit();
}

}  // namespace vesk::MPEG4Converter
