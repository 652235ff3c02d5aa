#!/usr/bin/env bash
# Start-up of the built program: from its start to the capture hot key grabbed (the log's
# "Set-up finished, capture hot key ready", which the program tests wait for), on a private Xvfb
# with a fresh home each run (preferences written as after the first run). Prints each run, the
# median and the spread, and the shared libraries mapped once ready.
# Usage: bench/startup.sh [build] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
runs=${2:-15}
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- "$0" "$build" "$runs"
fi
work=$(mktemp -d)
cleanup() { kill ${xvfb:-} 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$build/src/vesk" "$work" "$runs" <<'PY'
import os, signal, statistics, subprocess, sys, time

program, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
prefs = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>LaunchCount</key><integer>0</integer>
<key>UserAllowsSendingStats</key><integer>0</integer></dict></plist>
"""
times, cpu, queue, libraries = [], [], [], []
for run in range(runs):
    home = os.path.join(work, f"home{run}")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
               XDG_STATE_HOME=f"{home}/state", XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=f"{home}/run")
    os.makedirs(f"{home}/config/vesk")
    os.makedirs(f"{home}/run", mode=0o700)
    with open(f"{home}/config/vesk/com.holVane.vesk.plist", "w") as f:
        f.write(prefs)
    log = f"{home}/state/vesk/logs/Vesk.log"
    start = time.monotonic()
    vesk = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ready = None
    while time.monotonic() - start < 60 and vesk.poll() is None:
        try:
            with open(log, "rb") as f:
                if b"Set-up finished" in f.read():
                    ready = time.monotonic() - start
                    break
        except FileNotFoundError:
            pass
        time.sleep(0.001)
    if ready is not None:
        with open(f"/proc/{vesk.pid}/maps") as f:
            libraries.append(len({line.split()[-1] for line in f if ".so" in line.split()[-1]}))
        # Per thread: time on a CPU and time waiting for one (a loaded machine shows in the second).
        running = waiting = 0
        for task in os.listdir(f"/proc/{vesk.pid}/task"):
            try:
                with open(f"/proc/{vesk.pid}/task/{task}/schedstat") as f:
                    on_cpu, queued, _ = f.read().split()
                running += int(on_cpu)
                waiting += int(queued)
            except (FileNotFoundError, ProcessLookupError):
                pass
        times.append(ready * 1000)
        cpu.append(running / 1e6)
        queue.append(waiting / 1e6)
        print(f"run {run + 1}: {ready * 1000:.0f} ms to the hot key ({cpu[-1]:.0f} ms on a CPU, {queue[-1]:.0f} ms "
              f"waiting for one), {libraries[-1]} libraries", flush=True)
    else:
        print(f"run {run + 1}: not ready", flush=True)
    vesk.send_signal(signal.SIGTERM)
    try:
        vesk.wait(10)
    except subprocess.TimeoutExpired:
        vesk.kill()
        vesk.wait()
if times:
    print(f"start to hot key: median {statistics.median(times):.0f} ms, min {min(times):.0f}, "
          f"max {max(times):.0f} over {len(times)} runs; CPU time median {statistics.median(cpu):.0f} ms "
          f"(min {min(cpu):.0f}, max {max(cpu):.0f}); waiting for a CPU median {statistics.median(queue):.0f} ms; "
          f"{statistics.median(libraries):.0f} libraries mapped")
PY
