#!/usr/bin/env bash
# Live 1080p recording benchmarks: SWF at 30 fps pinned to two cores (missed frames), MP4 (.mov with
# H.264) against ffmpeg x11grab + libx264 at the same preset (CPU seconds), and the sound's drift
# from the picture after a long recording. Usage: bench/live-recording.sh [build-bench] [seconds] [drift-seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
seconds=${2:-20}
drift_seconds=${3:-300}
program=$build/bench/LiveRecordingBench
work=$(mktemp -d)
cleanup() { kill ${xvfb:-} ${pulse:-} 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR=$work/run HOME=$work XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
pulseaudio --daemonize=no --exit-idle-time=-1 -n --load="module-native-protocol-unix auth-anonymous=1" \
  --load="module-null-sink sink_name=bench" --load="module-sine sink=bench frequency=440" >/dev/null 2>&1 &
pulse=$!
for _ in $(seq 1 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
pactl set-default-source bench.monitor

# End of each stream's last packet, in seconds.
stream_end() {
  ffprobe -v error -select_streams "$2" -show_entries packet=pts_time,duration_time -of csv=p=0 "$1" |
    awk -F, '{ e = $1 + $2; if (e > m) m = e } END { printf "%.3f", m }'
}

echo "== SWF 1920x1080 at 30 fps on two cores, ${seconds}s"
VESK_BENCH_FORMAT=swf VESK_BENCH_SECONDS=$seconds VESK_BENCH_OUT=$work/live.swf taskset -c 0,1 "$program"
echo "   video ends $(stream_end "$work/live.swf" v) s, sound ends $(stream_end "$work/live.swf" a) s"

echo "== MP4 path (H.264 .mov, preset veryfast, crf 20) 1920x1080 at 30 fps, ${seconds}s"
VESK_BENCH_FORMAT=mov VESK_BENCH_SECONDS=$seconds VESK_BENCH_OUT=$work/live.mov "$program"
echo "== ffmpeg x11grab + libx264 veryfast crf 20, same screen, ${seconds}s"
/usr/bin/time -f "   ffmpeg cpu_s=%e wall, %U user + %S sys" ffmpeg -v error -y -f x11grab -framerate 30 \
  -video_size 1920x1080 -i "$DISPLAY" -f pulse -i default -t "$seconds" -c:v libx264 -preset veryfast -crf 20 \
  -pix_fmt yuv420p -c:a pcm_s16le -ar 22050 -ac 1 "$work/ffmpeg.mov"

[ "$drift_seconds" -gt 0 ] || exit 0
echo "== drift after ${drift_seconds}s (SWF, 10 fps)"
VESK_BENCH_FORMAT=swf VESK_BENCH_FPS=10 VESK_BENCH_SECONDS=$drift_seconds VESK_BENCH_OUT=$work/drift.swf "$program"
echo "   video ends $(stream_end "$work/drift.swf" v) s, sound ends $(stream_end "$work/drift.swf" a) s"
