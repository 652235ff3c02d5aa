#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/SharedLibraries.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <expected>

namespace vesk {

// Every FFmpeg function the program calls, each with the library that holds it. Adding a call to
// FFmpeg means adding its name here; the table below and the look-up are generated from this list.
#define VESK_FFMPEG_FUNCTIONS(X)                   \
  X(LibAVUtil, av_audio_fifo_alloc)                \
  X(LibAVUtil, av_audio_fifo_free)                 \
  X(LibAVUtil, av_audio_fifo_read)                 \
  X(LibAVUtil, av_audio_fifo_size)                 \
  X(LibAVUtil, av_audio_fifo_write)                \
  X(LibAVUtil, av_channel_layout_copy)             \
  X(LibAVUtil, av_channel_layout_default)          \
  X(LibAVUtil, av_d2q)                             \
  X(LibAVUtil, av_dict_free)                       \
  X(LibAVUtil, av_dict_set)                        \
  X(LibAVUtil, av_frame_alloc)                     \
  X(LibAVUtil, av_frame_free)                      \
  X(LibAVUtil, av_frame_get_buffer)                \
  X(LibAVUtil, av_frame_make_writable)             \
  X(LibAVUtil, av_frame_unref)                     \
  X(LibAVUtil, av_freep)                           \
  X(LibAVUtil, av_log_format_line2)                \
  X(LibAVUtil, av_log_set_callback)                \
  X(LibAVUtil, av_opt_set)                         \
  X(LibAVUtil, av_opt_set_double)                  \
  X(LibAVUtil, av_samples_alloc_array_and_samples) \
  X(LibAVUtil, av_strerror)                        \
  X(LibSWResample, swr_alloc_set_opts2)            \
  X(LibSWResample, swr_convert)                    \
  X(LibSWResample, swr_free)                       \
  X(LibSWResample, swr_get_out_samples)            \
  X(LibSWResample, swr_init)                       \
  X(LibSWScale, sws_freeContext)                   \
  X(LibSWScale, sws_getCachedContext)              \
  X(LibSWScale, sws_getCoefficients)               \
  X(LibSWScale, sws_getContext)                    \
  X(LibSWScale, sws_scale)                         \
  X(LibSWScale, sws_setColorspaceDetails)          \
  X(LibAVCodec, av_new_packet)                     \
  X(LibAVCodec, av_packet_alloc)                   \
  X(LibAVCodec, av_packet_free)                    \
  X(LibAVCodec, av_packet_rescale_ts)              \
  X(LibAVCodec, av_packet_unref)                   \
  X(LibAVCodec, avcodec_alloc_context3)            \
  X(LibAVCodec, avcodec_find_decoder)              \
  X(LibAVCodec, avcodec_find_encoder)              \
  X(LibAVCodec, avcodec_find_encoder_by_name)      \
  X(LibAVCodec, avcodec_free_context)              \
  X(LibAVCodec, avcodec_open2)                     \
  X(LibAVCodec, avcodec_parameters_copy)           \
  X(LibAVCodec, avcodec_parameters_from_context)   \
  X(LibAVCodec, avcodec_parameters_to_context)     \
  X(LibAVCodec, avcodec_receive_frame)             \
  X(LibAVCodec, avcodec_receive_packet)            \
  X(LibAVCodec, avcodec_send_frame)                \
  X(LibAVCodec, avcodec_send_packet)               \
  X(LibAVFormat, av_find_best_stream)              \
  X(LibAVFormat, av_find_input_format)             \
  X(LibAVFormat, av_interleaved_write_frame)       \
  X(LibAVFormat, av_read_frame)                    \
  X(LibAVFormat, av_write_trailer)                 \
  X(LibAVFormat, avformat_alloc_context)           \
  X(LibAVFormat, avformat_alloc_output_context2)   \
  X(LibAVFormat, avformat_close_input)             \
  X(LibAVFormat, avformat_find_stream_info)        \
  X(LibAVFormat, avformat_free_context)            \
  X(LibAVFormat, avformat_new_stream)              \
  X(LibAVFormat, avformat_open_input)              \
  X(LibAVFormat, avformat_version)                 \
  X(LibAVFormat, avformat_write_header)            \
  X(LibAVFormat, avio_closep)                      \
  X(LibAVFormat, avio_open)

struct FFmpegLoadError {
  enum class Kind {
    NotLoaded,  // a library or one of its functions is missing
    TooOld,     // the libraries are older than the oldest the program works with
  };
  Kind kind = Kind::NotLoaded;
  QString text;  // "FFmpeg could not be loaded: ..."
};

// The FFmpeg libraries, opened with dlopen() on first use rather than linked: linked, they would
// make every start map some 135 shared libraries (every encoder FFmpeg is built with, and what
// those need) although only recordings, movie previews and movie thumbnails use them.
// Immutable once opened: any thread may call through the table.
class FFmpegLibrary : public SharedLibraryTable<FFmpegLibrary, FFmpegLoadError> {
  // Opens sonames(), refuses libraries older than checkVersion() allows and sends what FFmpeg and
  // its encoders report (x264's statistics after every MPEG-4 recording) to the program's log.
  static Opened start();
  VESK_SHARED_LIBRARY_TABLE(FFmpegLibrary, "FFmpeg", VESK_FFMPEG_FUNCTIONS)

  enum Library { LibAVUtil, LibSWResample, LibSWScale, LibAVCodec, LibAVFormat, LibraryCount };
  // The sonames of the headers the program is built with.
  static std::array<QByteArray, LibraryCount> sonames();
  // libavformat 59.27 is FFmpeg 5.1, whose channel-layout fields the program uses.
  static std::expected<void, FFmpegLoadError> checkVersion(unsigned avformatVersion);
  // The log category of an FFmpeg message level: errors as errors, warnings as normal lines, the
  // rest (information, statistics) verbose.
  static std::uint32_t logCategoryFor(int level);
};

// The table FFmpegLibrary::load() opened (see SharedLibraryTable::loaded()).
inline const FFmpegLibrary &ffmpeg() { return FFmpegLibrary::loaded(); }

}  // namespace vesk
