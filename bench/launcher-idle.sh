#!/usr/bin/env bash
# The whole program at rest on a private X server, the sun docked and the pointer away: how often
# each of its threads wakes. Voluntary context switches count every wake-up from a sleep, including
# the waits for the X server's replies within one wake-up.
# Usage: bench/launcher-idle.sh [build] [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-20}
work=$(mktemp -d)
cleanup() { kill ${vesk:-} ${xvfb:-} 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME/vesk" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_CONFIG_HOME/vesk/com.holVane.vesk.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>SkipSplashScreen</key><true/></dict></plist>
PLIST
xdotool mousemove 10 790
"$build/src/vesk" >/dev/null 2>&1 &
vesk=$!
sleep 8   # start-up over: history loaded, sun shown

# "tid name switches" for every thread still running.
snapshot() {
  for task in /proc/$vesk/task/*; do
    read -r name <"$task/comm" 2>/dev/null || continue
    switches=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null) || continue
    echo "${task##*/} ${name// /_} $switches"
  done | sort
}
snapshot >"$work/before"
sleep "$seconds"
snapshot >"$work/after"
echo "thread                wake-ups/s (over ${seconds} s)"
join "$work/before" "$work/after" | awk -v s="$seconds" '
  { r = ($5 - $3) / s; total += r; printf "%-20s  %.2f\n", $2, r }
  END { printf "%-20s  %.2f\n", "all", total }'
