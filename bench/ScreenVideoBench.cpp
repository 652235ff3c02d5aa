// Screen Video encoding of a moving 1080p scene: our encoder (blocks compressed in parallel, one
// compressor per worker, unchanged blocks skipped) against FFmpeg's flashsv encoder on the same
// frames with the same key-frame interval. Counters: frames per second and bytes per frame.
#include "capturekit/FFmpegHandles.h"
#include "capturekit/ScreenVideoEncoder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {


namespace HVNPixelFormat = vesk::HVNPixelFormat;

// The 1080p frame size: at 4 bytes a pixel each frame is 1920*1080*4 = 8,294,400 bytes, and all 60
// frames stay in memory for the whole run.
constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
// With 60 frames and a key interval of 30, frames 0 and 30 are key frames, so each timed pass
// yields 2 key frames and 58 delta frames.
constexpr int kFrames = 60;
constexpr int kKeyInterval = 30;

// A desktop-like scene: flat panels, lines of "text", a gradient, and a 640x400 window that moves
// 12 pixels a frame and whose content scrolls, so about a fifth of the blocks change each frame.
std::vector<vesk::HVNImage> &scene() {
  // Built once on the first call by a static initializer and shared by both benchmarks, so
  // generating the scene stays outside every timed loop and both encoders see the same pixels.
  static std::vector<vesk::HVNImage> frames = [] {
    std::vector<vesk::HVNImage> out;
    out.reserve(kFrames);
    for (int f = 0; f < kFrames; ++f) {
      vesk::HVNImage &image = out.emplace_back(kWidth, kHeight, HVNPixelFormat::BGRA, 4);
      for (std::uint32_t y = 0; y < kHeight; ++y) {
        std::uint8_t *p = image.row(y);
        for (std::uint32_t x = 0; x < kWidth; ++x, p += 4) {
          const bool panel = x < 300 || y < 40;
          // Text needs a row with y%18 below 11 and a dot from the pattern. The last term leaves
          // out 400x200 tiles where x/400 + y/200 is a multiple of 3: the tile at x 800..1199, y
          // 200..399 gives 2 + 1 = 3 and so stays bare.
          const bool text = !panel && (y % 18) < 11 && ((x * 7 + y * 3) % 23) < 9 && (x / 400 + y / 200) % 3;
          // Panels are a flat 60. Elsewhere a diagonal ramp runs from 200 to 239 and repeats every
          // 40 pixels.
          const std::uint8_t base = panel ? 60 : std::uint8_t(200 + (x + y) % 40);
          p[0] = text ? 20 : base;
          p[1] = text ? 20 : std::uint8_t(base - (panel ? 0 : 10));
          p[2] = text ? 30 : std::uint8_t(panel ? 70 : 230);
          p[3] = 255;
        }
      }
      // The window's left edge steps 12 px a frame and wraps every 800 px. Frame 59 gives 400 +
      // 708 = 1108, so its right edge at 1108 + 640 = 1748 stays inside the 1920-wide frame.
      // Vertically it covers rows 300..699.
      const std::uint32_t left = 400 + std::uint32_t(f * 12) % 800, top = 300;
      for (std::uint32_t y = top; y < top + 400; ++y) {
        std::uint8_t *p = image.row(y) + left * 4;
        for (std::uint32_t x = 0; x < 640; ++x, p += 4) {
          // Adding 5 rows per frame moves the window's content up 5 px between frames, so its
          // inside changes even where the window overlaps its previous place.
          const std::uint32_t scrolled = y + std::uint32_t(f) * 5;
          const bool glyph = (scrolled % 16) < 9 && ((x * 5 + scrolled * 11) % 17) < 7;
          p[0] = glyph ? 0 : 250;
          p[1] = glyph ? 0 : 250;
          p[2] = glyph ? 0 : 250;
        }
      }
    }
    return out;
  }();
  return frames;
}

// The options' second value is the benchmark's argument, 1 or 6 by the registration below.
void BM_ScreenVideoEncoder(benchmark::State &state) {
  auto &frames = scene();
  auto encoder = *vesk::ScreenVideoEncoder::create(
      kWidth, kHeight, {64, int(state.range(0)), vesk::WorkerPool::defaultWorkers()});
  std::vector<std::uint8_t> packet;
  std::size_t bytes = 0, encoded = 0;
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      packet.clear();
      // Key frames go in with no previous frame. Every other frame passes frame f-1, which exists
      // because f is never 0 there, so blocks matching it can be skipped.
      const bool key = f % kKeyInterval == 0;
      (void)encoder->encode(frames[f], key ? nullptr : &frames[f - 1], packet);
      // Both totals add up over every timed pass, so bytes_per_frame is the mean over all encoded
      // frames, key and delta mixed 2 to 58.
      bytes += packet.size();
      ++encoded;
    }
  }
  state.counters["fps"] = benchmark::Counter(double(encoded), benchmark::Counter::kIsRate);
  state.counters["bytes_per_frame"] = double(bytes) / double(encoded);
  state.counters["workers"] = vesk::WorkerPool::defaultWorkers() + 1;
}
// Real time is measured because the encoder does its work on worker threads as well as this one.
BENCHMARK(BM_ScreenVideoEncoder)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FFmpegFlashSV(benchmark::State &state) {
  auto &frames = scene();
  const auto loaded = vesk::FFmpegLibrary::load();
  if (!loaded) {
    state.SkipWithError(qPrintable(loaded.error().text));
    return;
  }
  const vesk::FFmpegLibrary &av = **loaded;
  const AVCodec *codec = av.avcodec_find_encoder(AV_CODEC_ID_FLASHSV);
  vesk::AVCodecContextPtr context(av.avcodec_alloc_context3(codec));
  context->width = kWidth;
  context->height = kHeight;
  // flashsv is fed BGR24, so the BGRA frames are converted below.
  context->pix_fmt = AV_PIX_FMT_BGR24;
  context->time_base = {1, 30};
  // Matches kKeyInterval, so both encoders put a key frame every 30 frames.
  context->gop_size = kKeyInterval;
  if (av.avcodec_open2(context.get(), codec, nullptr) < 0) {
    state.SkipWithError("no flashsv encoder");
    return;
  }
  // The frames converted to the encoder's BGR24 beforehand, outside the timing.
  std::vector<vesk::AVFramePtr> input;
  for (auto &image : frames) {
    vesk::AVFramePtr frame(av.av_frame_alloc());
    frame->format = AV_PIX_FMT_BGR24;
    frame->width = kWidth;
    frame->height = kHeight;
    av.av_frame_get_buffer(frame.get(), 0);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      const std::uint8_t *s = image.row(y);
      std::uint8_t *d = frame->data[0] + y * frame->linesize[0];
      // Copies the first three bytes (blue, green, red) of each BGRA pixel and drops alpha. d
      // starts each row at linesize[0] steps, since av_frame_get_buffer may pad rows.
      for (std::uint32_t x = 0; x < kWidth; ++x, s += 4, d += 3) std::memcpy(d, s, 3);
    }
    input.push_back(std::move(frame));
  }
  vesk::AVPacketPtr packet(av.av_packet_alloc());
  std::size_t bytes = 0, encoded = 0;
  std::int64_t pts = 0;
  for (auto _ : state) {
    for (auto &frame : input) {
      // pts keeps counting across passes, so timestamps only rise as the encoder sees one
      // continuous stream.
      frame->pts = pts++;
      av.avcodec_send_frame(context.get(), frame.get());
      // Drains every packet the frame produced, adding its size to the total and releasing it
      // before the next receive.
      while (av.avcodec_receive_packet(context.get(), packet.get()) == 0) {
        bytes += std::size_t(packet->size);
        av.av_packet_unref(packet.get());
      }
      ++encoded;
    }
  }
  state.counters["fps"] = benchmark::Counter(double(encoded), benchmark::Counter::kIsRate);
  state.counters["bytes_per_frame"] = double(bytes) / double(encoded);
}
BENCHMARK(BM_FFmpegFlashSV)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
