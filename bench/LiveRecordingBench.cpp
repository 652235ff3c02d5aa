// A live recording of the X screen (with moving content) and PulseAudio's default source, through
// the same recorder the program uses. Run by bench/live-recording.sh, which starts a 1920x1080
// Xvfb and a PulseAudio with a sine, pins this program to two cores and compares with ffmpeg.
// Environment: VESK_BENCH_FORMAT (swf | mov), VESK_BENCH_SECONDS, VESK_BENCH_FPS, VESK_BENCH_OUT.
#include "capturekit/FullFrameCapture.h"
#include "capturekit/PulseAudioInput.h"
#include "capturekit/RealTimeQTCapture.h"
#include "capturekit/RealTimeSWFCapture.h"
#include "capturekit/Recorder.h"
#include "capturekit/ScreenCaptureThread.h"

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string env(const char *name, const std::string &fallback) {
  const char *value = std::getenv(name);
  return value && *value ? value : fallback;
}

// A desktop that changes: a window with scrolling text-like stripes moving across the screen.
void paint(std::stop_token stop) {
  Display *display = XOpenDisplay(nullptr);
  if (!display) return;
  const Window root = DefaultRootWindow(display);
  GC gc = XCreateGC(display, root, 0, nullptr);
  for (int step = 0; !stop.stop_requested(); ++step) {
    XSetForeground(display, gc, 0x2a3440);
    XFillRectangle(display, root, gc, 0, 0, 1920, 1080);
    const int left = 200 + (step * 9) % 1000;
    XSetForeground(display, gc, 0xf4f4f4);
    XFillRectangle(display, root, gc, left, 200, 640, 480);
    XSetForeground(display, gc, 0x101010);
    for (int line = 0; line < 24; ++line)
      XFillRectangle(display, root, gc, left + 20, 215 + line * 19 + (step % 19) - 9, 300 + (line * 37 + step) % 280, 8);
    XSync(display, False);
    std::this_thread::sleep_for(33ms);
  }
  XFreeGC(display, gc);
  XCloseDisplay(display);
}

void BM_LiveRecording(benchmark::State &state) {
  const std::string format = env("VESK_BENCH_FORMAT", "swf");
  const double seconds = std::stod(env("VESK_BENCH_SECONDS", "20"));
  const double fps = std::stod(env("VESK_BENCH_FPS", "30"));
  const std::string out = env("VESK_BENCH_OUT", "/tmp/vesk-live-bench." + format);
  std::remove(out.c_str());
  const vesk::tagHVNImageFormat image{1920, 1080, vesk::HVNPixelFormat::BGRA, 4};
  std::jthread painter(paint);
  std::this_thread::sleep_for(300ms);
  for (auto _ : state) {
    vesk::ObjectRef<vesk::CaptureHandler> handler;
    if (format == "swf")
      handler = vesk::makeObject<vesk::RealTimeSWFCapture>(out, 1920, 1080, 0, vesk::HVNPixelFormat::BGRA);
    else
      handler = vesk::makeObject<vesk::RealTimeQTCapture>(out, 1920, 1080, vesk::QTCodec::H264, 768, 0,
                                                          vesk::HVNPixelFormat::BGRA);
    auto recorder = vesk::makeObject<vesk::Recorder>(handler);
    auto screen = vesk::makeObject<vesk::FullFrameCapture>(image, vesk::makeObject<vesk::CapturePosition>(QPoint()));
    recorder->addVideoInput(vesk::makeObject<vesk::ScreenCaptureThread>(
        screen, vesk::makeObject<vesk::XFixesCursorCapture>(), fps));
    recorder->addAudioInput(vesk::makeObject<vesk::PulseAudioInput>(QString(), vesk::AudioStreamFormat{22050, 1}));
    if (const auto prepared = recorder->prepareRecording(); !prepared) {
      state.SkipWithError(qPrintable(prepared.error().text));
      break;
    }
    const double cpuBefore = cpuSeconds();
    recorder->startRecording();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double movieSeconds = recorder->clock().movieTimeAt(std::chrono::steady_clock::now());
    auto finished = recorder->stopRecording();
    const double cpu = cpuSeconds() - cpuBefore;
    if (!finished) state.SkipWithError(finished.error().text.toUtf8().constData());
    state.counters["frames"] = movieSeconds * fps;
    state.counters["missed_frames"] = double(recorder->missedFrames());
    state.counters["cpu_s"] = cpu;
    state.counters["cpu_per_wall"] = cpu / seconds;
    state.counters["sound_padded_s"] = double(recorder->soundFramesPadded()) / 22050;
    state.counters["sound_dropped_s"] = double(recorder->soundFramesDropped()) / 22050;
  }
}
BENCHMARK(BM_LiveRecording)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
