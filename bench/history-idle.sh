#!/usr/bin/env bash
# The whole program at rest on a private X server, first with the history window closed, then open
# (three captures) with the pointer away and resting on a capture (its detail panel up): how often
# its main thread wakes. Voluntary context switches count every wake-up from a sleep, including the
# waits for the X server's replies within one wake-up.
# Usage: bench/history-idle.sh [build] [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-10}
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
# Past the first run, with the debug keys: Super-Shift-1 shows the history.
cat >"$XDG_CONFIG_HOME/vesk/com.holVane.vesk.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>SkipSplashScreen</key><true/><key>LaunchCount</key><integer>1</integer>
<key>debugKeys</key><true/></dict></plist>
PLIST
# Three captures in the history: a 64x48 PNG each, a second apart.
python3 - "$XDG_DATA_HOME/Holvane/Vesk/Bin" <<'PYTHON'
import datetime, os, plistlib, struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + bytes((40, 130, 210)) * 64 for _ in range(48))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 64, 48, 8, 2, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
for number in range(1, 4):
    name = "%08d" % number
    folder = os.path.join(sys.argv[1], name)
    os.makedirs(folder)
    open(os.path.join(folder, name + ".png"), "wb").write(png)
    date = datetime.datetime(2026, 11, 30, 9, 0, number)
    info = {"name": "capture %d" % number, "lastModificationDate": date, "creationDate": date,
            "width": 64.0, "height": 48.0, "version": 2, "isOnline": False,
            "isSharedToInternet": False}
    plistlib.dump(info, open(os.path.join(folder, name + ".info2"), "wb"), fmt=plistlib.FMT_BINARY)
PYTHON
xdotool mousemove 1270 790
"$build/src/vesk" >/dev/null 2>&1 &
vesk=$!
sleep 10   # start-up over: history loaded, sun shown

wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$vesk/task/$vesk/status"; }
measure() {
  local before after
  before=$(wakeups)
  sleep "$seconds"
  after=$(wakeups)
  awk -v a="$after" -v b="$before" -v s="$seconds" -v what="$1" \
    'BEGIN { printf "%-40s %.2f\n", what, (a - b) / s }'
}
echo "main thread                              wake-ups/s (over ${seconds} s)"
measure "history window closed"
xdotool key super+shift+1
window=$(xdotool search --sync --name '^Vesk History$' | head -n1)
sleep 2   # zoomed out of the launcher
measure "history window open, pointer away"
eval "$(xdotool getwindowgeometry --shell "$window")"
# The first capture's thumbnail: the grid's first cell, below the header on the left.
xdotool mousemove $((X + 70)) $((Y + 95))
sleep 3   # the detail panel is up
measure "history window open, pointer resting"
