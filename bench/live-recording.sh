#!/usr/bin/env bash
# Live 1080p recording benchmarks on a private Xvfb and PulseAudio (a null sink is the default sink
# and its monitor the default source): the MPEG-4 road (H.264 .mov, veryfast, crf 20) against
# ffmpeg at the same settings, SWF on two cores against ffmpeg's flashsv on the same two cores,
# then one long recording for memory and drift. Each figure comes with the peer's from the same run.
# Usage: bench/live-recording.sh [build] [seconds] [long-seconds (0: none)] [repetitions]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
seconds=${2:-20}
long_seconds=${3:-300}
repetitions=${4:-3}
program=$build/bench/LiveRecordingBench
work=$(mktemp -d)
cleanup() { kill ${xvfb:-} ${pulse:-} 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR=$work/run HOME=$work XDG_CONFIG_HOME=$work/config
unset PULSE_SERVER
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
pulseaudio --daemonize=no --exit-idle-time=-1 -n --load="module-native-protocol-unix auth-anonymous=1" \
  --load="module-null-sink sink_name=bench" >/dev/null 2>&1 &
pulse=$!
for _ in $(seq 1 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
pactl set-default-sink bench
pactl set-default-source bench.monitor
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

VESK_BENCH_DIR=$work VESK_BENCH_SECONDS=$seconds VESK_BENCH_REPETITIONS=$repetitions "$program"
[ "$long_seconds" -gt 0 ] || exit 0
echo "== one ${long_seconds}s MPEG-4 recording (memory over time, drift), ffmpeg beside it"
VESK_BENCH_DIR=$work VESK_BENCH_CASES=mov VESK_BENCH_SECONDS=$long_seconds VESK_BENCH_REPETITIONS=1 \
  VESK_BENCH_PEER=${LONG_PEER:-1} "$program"
