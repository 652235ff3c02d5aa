// A live 1920x1080 recording of the X screen and PulseAudio's default source through the recorder
// the program uses, next to ffmpeg recording the same screen and sound with the same encoder
// settings in the same run. Run by bench/live-recording.sh, which starts the Xvfb and a PulseAudio
// with a null sink as the default.
//
// One painter process (this program with --paint) draws changing content for both recorders and
// plays sound into the sink: silence with a 1 kHz beep at each whole second of its sound clock,
// while a square at the top-left corner turns white for a tenth of a second. Each recorder runs in
// a process of its own, so its CPU comes from the kernel's account of the child (wait4) and its
// memory from /proc, the same way for both; the frames each wrote are counted, so a recorder that
// drops frames under load does not look cheaper. From the written movie, ffprobe finds the flashes
// and the beeps: their offset at the start and its change by the end is the sound's drift.
//
// Cases: "mov" (H.264 .mov, preset veryfast, crf 20, PCM) on every core against ffmpeg x11grab +
// libx264 at the same settings; "swf_2cores" (Screen Video) on two cores against ffmpeg's flashsv
// on the same two cores. CPU per frame written (cpu_ms_per_frame, cpu_per_frame_ratio) is the
// fair figure: ffmpeg keeps every frame it grabbed late, the recorder skips the slots it missed.
// Threads: the recorder's x264 uses slice threads (one per spare core, at most four); ffmpeg's
// its defaults (frame threads) unless VESK_BENCH_PEER_THREADS=sliced gives it the same threads.
// Environment: VESK_BENCH_CASES (default "mov,swf_2cores"), VESK_BENCH_SECONDS (20),
// VESK_BENCH_FPS (30), VESK_BENCH_REPETITIONS (3), VESK_BENCH_PEER (1; 0 leaves ffmpeg out),
// VESK_BENCH_PEER_THREADS, VESK_BENCH_DIR (where the movies go; a temporary folder by default).
#include "capturekit/FullFrameCapture.h"
#include "capturekit/PulseAudioInput.h"
#include "capturekit/RealTimeQTCapture.h"
#include "capturekit/RealTimeSWFCapture.h"
#include "capturekit/Recorder.h"
#include "capturekit/ScreenCaptureThread.h"
#include "capturekit/WorkerPool.h"

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <pulse/simple.h>

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSoundRate = 22050;

std::string env(const char *name, const std::string &fallback) {
  const char *value = std::getenv(name);
  return value && *value ? value : fallback;
}

// ---- The painter ---------------------------------------------------------------------------

volatile sig_atomic_t gPainterStop = 0;

// Paces itself on the sound it plays (20 ms pieces, written blocking), so flashes and beeps share
// one clock; without a sound server it paces on sleeps and only paints.
int paint() {
  signal(SIGTERM, [](int) { gPainterStop = 1; });
  Display *display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const Window root = DefaultRootWindow(display);
  GC gc = XCreateGC(display, root, 0, nullptr);
  const pa_sample_spec spec{PA_SAMPLE_S16LE, kSoundRate, 1};
  pa_buffer_attr attr{};
  attr.maxlength = std::uint32_t(-1);
  attr.tlength = std::uint32_t(pa_usec_to_bytes(40000, &spec));
  attr.prebuf = std::uint32_t(-1);
  attr.minreq = std::uint32_t(-1);
  pa_simple *sound = pa_simple_new(nullptr, "LiveRecordingBench painter", PA_STREAM_PLAYBACK,
                                   nullptr, "beeps", &spec, nullptr, &attr, nullptr);
  constexpr int piece = kSoundRate / 50;
  std::vector<std::int16_t> samples(piece);
  std::uint64_t played = 0;
  for (int step = 0; !gPainterStop; ++step) {
    const std::uint64_t inSecond = played % kSoundRate;
    const bool flash = inSecond < kSoundRate / 10;
    if (step % 2 == 0) {
      XSetForeground(display, gc, 0x2a3440);
      XFillRectangle(display, root, gc, 0, 0, kWidth, kHeight);
      const int left = 200 + (step * 9) % 1000;
      XSetForeground(display, gc, 0xf4f4f4);
      XFillRectangle(display, root, gc, left, 200, 640, 480);
      XSetForeground(display, gc, 0x101010);
      for (int line = 0; line < 24; ++line)
        XFillRectangle(display, root, gc, left + 20, 215 + line * 19 + (step % 19) - 9,
                       300 + (line * 37 + step) % 280, 8);
    }
    XSetForeground(display, gc, flash ? 0xffffff : 0x000000);
    XFillRectangle(display, root, gc, 0, 0, 96, 96);
    XSync(display, False);
    for (int i = 0; i < piece; ++i) {
      const std::uint64_t n = (played + std::uint64_t(i)) % kSoundRate;
      samples[std::size_t(i)] =
          n < kSoundRate / 20
              ? std::int16_t(16000 * std::sin(2 * M_PI * 1000 * double(n) / kSoundRate))
              : 0;
    }
    if (!sound || pa_simple_write(sound, samples.data(), samples.size() * 2, nullptr) < 0)
      std::this_thread::sleep_for(20ms);
    played += piece;
  }
  if (sound) pa_simple_free(sound);
  XFreeGC(display, gc);
  XCloseDisplay(display);
  return 0;
}

// ---- Running a recorder as a child process -------------------------------------------------

struct ChildRun {
  bool ok = false;
  double cpuSeconds = 0;      // user + system, from wait4
  std::vector<double> rssMb;  // resident memory, once a second
  std::string report;         // what the child wrote to its report pipe
};

double residentMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// Runs `body` in a forked child (on `cores` when not empty) and watches it until it exits.
ChildRun runChild(const std::function<int(int reportFd)> &body, const std::vector<int> &cores) {
  int report[2];
  if (pipe(report) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    close(report[0]);
    if (!cores.empty()) {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (int core : cores) CPU_SET(core, &set);
      sched_setaffinity(0, sizeof set, &set);
    }
    _exit(body(report[1]));
  }
  close(report[1]);
  ChildRun run;
  auto next = std::chrono::steady_clock::now() + 1s;
  int status = 0;
  rusage usage{};
  while (true) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() >= next) {
      run.rssMb.push_back(residentMb(pid));
      next += 1s;
    }
    std::this_thread::sleep_for(20ms);
  }
  char buffer[512];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
    run.report.append(buffer, std::size_t(n));
  close(report[0]);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return run;
}

// The child's body for Vesk: the recorder as the program builds it.
int recordWithVesk(int reportFd, const std::string &format, const std::string &out, double seconds,
                   double fps) {
  const vesk::tagHVNImageFormat image{kWidth, kHeight, vesk::HVNPixelFormat::BGRA, 4};
  vesk::ObjectRef<vesk::CaptureHandler> handler;
  if (format == "swf")
    handler = vesk::makeObject<vesk::RealTimeSWFCapture>(out, kWidth, kHeight, 0,
                                                         vesk::HVNPixelFormat::BGRA);
  else
    handler = vesk::makeObject<vesk::RealTimeQTCapture>(out, kWidth, kHeight, vesk::QTCodec::H264,
                                                        768, 0, vesk::HVNPixelFormat::BGRA);
  auto recorder = vesk::makeObject<vesk::Recorder>(handler);
  auto screen = vesk::makeObject<vesk::FullFrameCapture>(
      image, vesk::makeObject<vesk::CapturePosition>(QPoint()));
  recorder->addVideoInput(vesk::makeObject<vesk::ScreenCaptureThread>(
      screen, vesk::makeObject<vesk::XFixesCursorCapture>(), fps));
  recorder->addAudioInput(
      vesk::makeObject<vesk::PulseAudioInput>(QString(), vesk::AudioStreamFormat{kSoundRate, 1}));
  if (const auto prepared = recorder->prepareRecording(); !prepared) {
    std::fprintf(stderr, "cannot prepare: %s\n", qPrintable(prepared.error().text));
    return 1;
  }
  recorder->startRecording();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  auto finished = recorder->stopRecording();
  if (!finished) {
    std::fprintf(stderr, "cannot finish: %s\n", qPrintable(finished.error().text));
    return 1;
  }
  const std::string line =
      std::to_string(recorder->missedFrames()) + ' ' +
      std::to_string(double(recorder->soundFramesPadded()) / kSoundRate) + ' ' +
      std::to_string(double(recorder->soundFramesDropped()) / kSoundRate) + '\n';
  return write(reportFd, line.data(), line.size()) == ssize_t(line.size()) ? 0 : 1;
}

int recordWithFfmpeg(const std::string &format, const std::string &out, double seconds,
                     double fps) {
  const std::string display = env("DISPLAY", ":0");
  const std::string rate = std::to_string(fps);
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  const std::string duration = std::to_string(seconds);
  std::vector<std::string> args{"ffmpeg", "-nostdin", "-v",         "error", "-y",
                                "-f",     "x11grab",  "-framerate", rate,    "-video_size",
                                size,     "-i",       display,      "-f",    "pulse",
                                "-i",     "default",  "-t",         duration};
  // Frames ffmpeg would repeat to hold a constant rate are not frames it grabbed: so each frame of
  // its movie is one it grabbed, converted and encoded, as each of ours is.
  args.insert(args.end(), {"-fps_mode", "passthrough"});
  if (format == "swf") {
    args.insert(args.end(), {"-c:v", "flashsv", "-c:a", "pcm_s16le", "-ar", "22050", "-ac", "1",
                             "-f", "flv", out});
  } else {
    args.insert(args.end(),
                {"-c:v", "libx264", "-preset", "veryfast", "-crf", "20", "-pix_fmt", "yuv420p"});
    // The recorder's x264 runs slice threads; ffmpeg's defaults to frame threads (one and a half
    // a core) and look-ahead threads. "sliced" gives ffmpeg the recorder's threads.
    if (env("VESK_BENCH_PEER_THREADS", "") == "sliced")
      args.insert(args.end(), {"-threads", std::to_string(vesk::WorkerPool::defaultWorkers(3) + 1),
                               "-x264-params", "sliced-threads=1"});
    args.insert(args.end(), {"-c:a", "pcm_s16le", "-ar", "22050", "-ac", "1", out});
  }
  std::vector<char *> argv;
  for (auto &arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  execvp("ffmpeg", argv.data());
  return 127;
}

// ---- Reading the movie back -------------------------------------------------------------------

// (time, value) for every frame ffprobe's filter graph gives.
std::vector<std::pair<double, double>> probe(const std::string &graph, const std::string &tag) {
  const std::string command = "ffprobe -v error -f lavfi -i \"" + graph +
                              "\" -show_entries frame=pts_time:frame_tags=" + tag + " -of csv=p=0";
  std::vector<std::pair<double, double>> values;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return values;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) {
    char *end = nullptr;
    const double time = std::strtod(line, &end);
    if (end == line || *end != ',') continue;
    values.emplace_back(time, std::strtod(end + 1, nullptr));
  }
  pclose(pipe);
  return values;
}

// Video packets in the movie: frames the encoder really encoded (a missed slot makes none).
double videoFrames(const std::string &movie) {
  const std::string command =
      "ffprobe -v error -select_streams v -count_packets -show_entries "
      "stream=nb_read_packets -of csv=p=0 " +
      movie;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return NAN;
  double frames = NAN;
  char line[64];
  if (std::fgets(line, sizeof line, pipe)) frames = std::strtod(line, nullptr);
  pclose(pipe);
  return frames;
}

std::vector<double> risingEdges(const std::vector<std::pair<double, double>> &values,
                                double threshold) {
  std::vector<double> edges;
  for (std::size_t i = 1; i < values.size(); ++i)
    if (values[i].second > threshold && values[i - 1].second <= threshold)
      edges.push_back(values[i].first);
  return edges;
}

double median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Sync {
  double offsetStart = NAN;  // sound minus picture, first flashes
  double drift = NAN;        // change of that offset by the last flashes
  int pairs = 0;
};

// Pairs each flash of the square with the beep nearest to it.
Sync soundAndPicture(const std::string &movie) {
  const auto flashes = risingEdges(
      probe("movie=" + movie + ",crop=64:64:16:16,signalstats", "lavfi.signalstats.YAVG"), 128);
  const auto beeps =
      risingEdges(probe("amovie=" + movie + ",asetnsamples=n=110:p=0,astats=metadata=1:reset=1",
                        "lavfi.astats.Overall.RMS_level"),
                  -30);
  std::vector<double> offsets;
  for (double flash : flashes) {
    double best = NAN;
    for (double beep : beeps)
      if (std::isnan(best) || std::abs(beep - flash) < std::abs(best)) best = beep - flash;
    if (!std::isnan(best) && std::abs(best) < 0.5) offsets.push_back(best);
  }
  Sync sync;
  sync.pairs = int(offsets.size());
  if (offsets.size() < 6) return sync;
  sync.offsetStart = median({offsets.begin(), offsets.begin() + 3});
  sync.drift = median({offsets.end() - 3, offsets.end()}) - sync.offsetStart;
  return sync;
}

std::string workDir() {
  static const std::string dir = [] {
    std::string configured = env("VESK_BENCH_DIR", "");
    if (!configured.empty()) return configured;
    char pattern[] = "/tmp/vesk-live-bench-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  return dir;
}

// ---- The benchmark ---------------------------------------------------------------------------

void BM_LiveRecording(benchmark::State &state, const std::string &format, std::vector<int> cores) {
  const double seconds = std::stod(env("VESK_BENCH_SECONDS", "20"));
  const double fps = std::stod(env("VESK_BENCH_FPS", "30"));
  const bool peer = env("VESK_BENCH_PEER", "1") != "0";
  const std::string extension = format == "swf" ? ".swf" : ".mov";
  for (auto _ : state) {
    const std::string out = workDir() + "/vesk-" + std::to_string(getpid()) + extension;
    const std::string peerOut =
        workDir() + "/ffmpeg-" + std::to_string(getpid()) + (format == "swf" ? ".flv" : ".mov");
    std::remove(out.c_str());
    std::remove(peerOut.c_str());
    // The two run one after the other, each in turn first, so a change of the machine's load
    // between them does not favour one in every repetition.
    static int runs = 0;
    const bool peerFirst = peer && runs++ % 2 == 1;
    const auto runPeer = [&] {
      return runChild([&](int) { return recordWithFfmpeg(format, peerOut, seconds, fps); }, cores);
    };
    ChildRun ffmpeg;
    if (peerFirst) ffmpeg = runPeer();
    const ChildRun vesk =
        runChild([&](int fd) { return recordWithVesk(fd, format, out, seconds, fps); }, cores);
    if (peer && !peerFirst) ffmpeg = runPeer();
    if (!vesk.ok) {
      state.SkipWithError("the recording failed");
      break;
    }
    double missed = 0, padded = 0, dropped = 0;
    std::istringstream(vesk.report) >> missed >> padded >> dropped;
    state.counters["missed_frames"] = missed;
    state.counters["sound_padded_s"] = padded;
    state.counters["sound_dropped_s"] = dropped;
    state.counters["cpu_s"] = vesk.cpuSeconds;
    state.counters["rss_mb_5s"] = vesk.rssMb.size() > 4 ? vesk.rssMb[4] : NAN;
    state.counters["rss_mb_max"] =
        vesk.rssMb.empty() ? NAN : *std::max_element(vesk.rssMb.begin(), vesk.rssMb.end());
    state.counters["rss_mb_end"] = vesk.rssMb.size() > 1 ? vesk.rssMb[vesk.rssMb.size() - 2] : NAN;
    const double frames = videoFrames(out);
    state.counters["frames"] = frames;
    state.counters["cpu_ms_per_frame"] = 1000 * vesk.cpuSeconds / frames;
    const Sync sync = soundAndPicture(out);
    state.counters["av_offset_s"] = sync.offsetStart;
    state.counters["av_drift_s"] = sync.drift;
    std::string memory;
    for (std::size_t i = 4; i < vesk.rssMb.size(); i += 5)
      memory += " " + std::to_string(int(vesk.rssMb[i]));
    std::fprintf(stderr, "%s: vesk resident MB every 5 s:%s; %d flashes paired\n", format.c_str(),
                 memory.c_str(), sync.pairs);
    if (!peer) continue;
    if (!ffmpeg.ok) {
      state.SkipWithError("ffmpeg failed");
      break;
    }
    state.counters["peer_cpu_s"] = ffmpeg.cpuSeconds;
    state.counters["cpu_ratio"] = vesk.cpuSeconds / ffmpeg.cpuSeconds;
    // Under load either recorder may drop frames: CPU per frame written is the fair comparison.
    const double peerFrames = videoFrames(peerOut);
    state.counters["peer_frames"] = peerFrames;
    state.counters["peer_cpu_ms_per_frame"] = 1000 * ffmpeg.cpuSeconds / peerFrames;
    state.counters["cpu_per_frame_ratio"] =
        (vesk.cpuSeconds / frames) / (ffmpeg.cpuSeconds / peerFrames);
    state.counters["peer_rss_mb_max"] =
        ffmpeg.rssMb.empty() ? NAN : *std::max_element(ffmpeg.rssMb.begin(), ffmpeg.rssMb.end());
    state.counters["peer_av_drift_s"] = soundAndPicture(peerOut).drift;
    memory.clear();
    for (std::size_t i = 4; i < ffmpeg.rssMb.size(); i += 5)
      memory += " " + std::to_string(int(ffmpeg.rssMb[i]));
    std::fprintf(stderr, "%s: ffmpeg resident MB every 5 s:%s\n", format.c_str(), memory.c_str());
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--paint") return paint();
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr,
                 "LiveRecordingBench needs an X server (bench/live-recording.sh starts one)\n");
    return 0;
  }
  const pid_t painter = fork();
  if (painter == 0) {
    execl("/proc/self/exe", argv[0], "--paint", static_cast<char *>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(500ms);

  const int repetitions = std::stoi(env("VESK_BENCH_REPETITIONS", "3"));
  const std::string cases = "," + env("VESK_BENCH_CASES", "mov,swf_2cores") + ",";
  auto add = [&](const char *name, const std::string &format, std::vector<int> cores) {
    if (cases.find(std::string(",") + name + ",") == std::string::npos) return;
    benchmark::RegisterBenchmark((std::string("BM_LiveRecording/") + name).c_str(),
                                 BM_LiveRecording, format, cores)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
  };
  add("mov", "mov", {});
  add("swf_2cores", "swf", {0, 1});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (painter > 0) {
    kill(painter, SIGTERM);
    waitpid(painter, nullptr, 0);
  }
  return 0;
}
