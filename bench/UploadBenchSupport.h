#pragma once

// What the upload benchmarks share: the process's resident memory as /proc tells it, a capture
// file of noise, a command run to its end with its own peak memory and CPU time, the timing of our
// upload against curl's in turns, the pinning to the benchmark's cores, and the run of the
// benchmarks with the child process of the loopback fakes ended after them.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::bench {

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"); -1 when it cannot be read.
inline qint64 residentKilobytes(const char *field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n')) {
    if (line.startsWith(field)) {
      return line.mid(static_cast<qsizetype>(std::strlen(field)))
          .trimmed()
          .split(' ')
          .value(0)
          .toLongLong();
    }
  }
  return -1;
}

// Lets VmHWM start again from the current RSS.
inline void resetPeakRss() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// `size` bytes of noise (the same each run, nothing a transfer could compress) at `path`.
inline bool writeNoiseFile(const QString &path, qint64 size) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray block(1 << 20, Qt::Uninitialized);
  quint32 value = 1;
  for (qint64 written = 0; written < size; written += block.size()) {
    for (char &c : block) c = static_cast<char>((value = value * 1664525u + 1013904223u) >> 24);
    if (file.write(block.constData(), std::min<qint64>(block.size(), size - written)) < 0)
      return false;
  }
  return true;
}

// User and system time of a resource usage.
inline double cpuSeconds(const rusage &usage) {
  const auto seconds = [](const timeval &time) { return double(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The CPU time of every thread of this process so far.
inline double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return cpuSeconds(usage);
}

// A program run to its end: how it ended, its peak RSS, its wall time and its CPU time.
struct ProgramRun {
  int status = -1;
  long maxRssKilobytes = 0;
  double seconds = 0;
  double cpuSeconds = 0;  // user and system
  bool exitedCleanly() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Runs `arguments` (the first one the program's path) in a child process and waits for its end.
inline ProgramRun runProgram(std::vector<QByteArray> arguments) {
  std::vector<char *> argv;
  for (QByteArray &argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ProgramRun run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (child < 0) return run;
  rusage usage{};
  wait4(child, &run.status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.maxRssKilobytes = usage.ru_maxrss;
  run.cpuSeconds = cpuSeconds(usage);
  return run;
}

// Times each iteration's upload of ours against curl's, in turns, so that neither side always meets
// a server that just took the other's file; the iteration's time is ours. Counters: vesk_s and
// curl_s the mean times, vs_curl curl's time over ours summed over the iterations (1.0: as fast)
// and vs_curl_median the median of the iterations' ratios, cpu_ms_per_MB each side's CPU time,
// peak_rss_MB our peak RSS during an upload (each run resets it) against rss_before_MB, and
// curl_peak_rss_MB curl's own. A run that fails ends the benchmark with `ourFailure` or "curl
// failed".
inline void timeAgainstCurl(benchmark::State &state, int megabytes,
                            const std::function<std::optional<ProgramRun>()> &ours,
                            const std::function<std::optional<ProgramRun>()> &curls,
                            const char *ourFailure) {
  double veskSeconds = 0, curlSeconds = 0, veskCpu = 0, curlCpu = 0;
  long veskPeak = 0, curlPeak = 0;
  std::vector<double> ratios;
  bool curlFirst = false;
  const qint64 before = residentKilobytes("VmRSS:");
  for (auto _ : state) {
    std::optional<ProgramRun> vesk, curl;
    if (curlFirst) curl = curls();
    vesk = ours();
    if (!curlFirst) curl = curls();
    curlFirst = !curlFirst;
    if (!vesk || !curl) {
      state.SkipWithError(vesk ? "curl failed" : ourFailure);
      return;
    }
    state.SetIterationTime(vesk->seconds);
    veskSeconds += vesk->seconds;
    curlSeconds += curl->seconds;
    veskCpu += vesk->cpuSeconds;
    curlCpu += curl->cpuSeconds;
    ratios.push_back(curl->seconds / vesk->seconds);
    veskPeak = std::max(veskPeak, vesk->maxRssKilobytes);
    curlPeak = std::max(curlPeak, curl->maxRssKilobytes);
  }
  std::sort(ratios.begin(), ratios.end());
  const std::size_t middle = ratios.size() / 2;
  const double medianRatio = ratios.size() % 2 ? ratios[middle]
                                               : (ratios[middle - 1] + ratios[middle]) / 2;
  const double iterations = double(state.iterations());
  const double megabytesSent = iterations * megabytes;
  state.SetBytesProcessed(state.iterations() * (qint64(megabytes) << 20));
  state.counters["vesk_s"] = veskSeconds / iterations;
  state.counters["curl_s"] = curlSeconds / iterations;
  state.counters["vs_curl"] = curlSeconds / veskSeconds;
  state.counters["vs_curl_median"] = medianRatio;
  state.counters["cpu_ms_per_MB"] = veskCpu * 1000 / megabytesSent;
  state.counters["curl_cpu_ms_per_MB"] = curlCpu * 1000 / megabytesSent;
  state.counters["rss_before_MB"] = double(before) / 1024.0;
  state.counters["peak_rss_MB"] = double(veskPeak) / 1024.0;
  state.counters["curl_peak_rss_MB"] = double(curlPeak) / 1024.0;
}

// Runs every thread of this process, and whatever it starts later, on the cores VESK_BENCH_CORES
// names ("0,1" unless told). False when they are not cores of this machine.
inline bool pinToBenchCores() {
  const QByteArray told = qgetenv("VESK_BENCH_CORES");
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const QByteArray &core : (told.isEmpty() ? QByteArray("0,1") : told).split(',')) {
    bool ok = false;
    const int index = core.trimmed().toInt(&ok);
    if (!ok || index < 0 || index >= CPU_SETSIZE) return false;
    CPU_SET(index, &set);
  }
  const std::unique_ptr<DIR, int (*)(DIR *)> tasks(opendir("/proc/self/task"), &closedir);
  if (!tasks) return false;
  bool pinned = true;
  while (const dirent *task = readdir(tasks.get())) {
    if (task->d_name[0] == '.') continue;
    pinned = sched_setaffinity(atoi(task->d_name), sizeof set, &set) == 0 && pinned;
  }
  return pinned;
}

inline volatile sig_atomic_t gFakesShouldEnd = 0;

// Starts the loopback fakes in a child process, before any thread exists, so the memory figures
// are the benchmark's own. `serve` runs in the child: it makes the fakes and hands what the
// benchmark must know of them (addresses, authorities, tokens) to `ready`, which sends it here and
// keeps the fakes up until SIGTERM. Returns the child's id with `fields` filled; 0 in the child,
// once its fakes are gone; -1 when there is no child.
inline pid_t startFakesInChild(
    QStringList &fields,
    const std::function<void(const std::function<void(const QStringList &)> &ready)> &serve) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    signal(SIGTERM, [](int) { gFakesShouldEnd = 1; });
    serve([&](const QStringList &told) {
      const QByteArray line = told.join(u'\t').toUtf8() + '\n';
      if (write(ready[1], line.constData(), size_t(line.size())) != line.size()) _exit(1);
      while (!gFakesShouldEnd) pause();
    });
    return 0;
  }
  close(ready[1]);
  if (child < 0) {
    close(ready[0]);
    return -1;
  }
  QByteArray line;
  char buffer[4096];
  ssize_t got = 0;
  while (!line.contains('\n') && (got = read(ready[0], buffer, sizeof buffer)) > 0)
    line.append(buffer, got);
  close(ready[0]);
  fields = QString::fromUtf8(line.trimmed()).split(u'\t', Qt::SkipEmptyParts);
  return child;
}

// Runs the benchmarks the command line names, then ends `fakes` (the child process of the loopback
// fakes, which SIGTERM ends cleanly) and waits for it.
inline int runBenchmarksThenEnd(int argc, char **argv, pid_t fakes) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kill(fakes, SIGTERM);
  waitpid(fakes, nullptr, 0);
  return 0;
}

}  // namespace vesk::bench
