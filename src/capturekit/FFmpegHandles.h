#pragma once

#include "capturekit/FFmpegLibrary.h"

#include <QString>

#include <memory>

namespace vesk {

// Owners for the FFmpeg objects the writers and the MPEG-4 conversion use. An object exists only
// once FFmpeg is loaded, so the owners call through its table.
struct AVCodecContextFree {
  void operator()(AVCodecContext *c) const { ffmpeg().avcodec_free_context(&c); }
};
struct AVFrameFree {
  void operator()(AVFrame *f) const { ffmpeg().av_frame_free(&f); }
};
struct AVPacketFree {
  void operator()(AVPacket *p) const { ffmpeg().av_packet_free(&p); }
};
struct SwsContextFree {
  void operator()(SwsContext *c) const { ffmpeg().sws_freeContext(c); }
};
struct SwrContextFree {
  void operator()(SwrContext *c) const { ffmpeg().swr_free(&c); }
};
struct AVAudioFifoFree {
  void operator()(AVAudioFifo *f) const { ffmpeg().av_audio_fifo_free(f); }
};
// An output context whose file is closed (when opened) before the context is freed.
struct AVOutputFormatContextFree {
  void operator()(AVFormatContext *c) const {
    if (c->pb && !(c->oformat->flags & AVFMT_NOFILE)) ffmpeg().avio_closep(&c->pb);
    ffmpeg().avformat_free_context(c);
  }
};
struct AVInputFormatContextFree {
  void operator()(AVFormatContext *c) const { ffmpeg().avformat_close_input(&c); }
};

using AVCodecContextPtr = std::unique_ptr<AVCodecContext, AVCodecContextFree>;
using AVFramePtr = std::unique_ptr<AVFrame, AVFrameFree>;
using AVPacketPtr = std::unique_ptr<AVPacket, AVPacketFree>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextFree>;
using SwrContextPtr = std::unique_ptr<SwrContext, SwrContextFree>;
using AVAudioFifoPtr = std::unique_ptr<AVAudioFifo, AVAudioFifoFree>;
using AVOutputContextPtr = std::unique_ptr<AVFormatContext, AVOutputFormatContextFree>;
using AVInputContextPtr = std::unique_ptr<AVFormatContext, AVInputFormatContextFree>;

inline QString avErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  ffmpeg().av_strerror(code, text, sizeof text);
  return QString::fromUtf8(text);
}

}  // namespace vesk
