#!/usr/bin/env bash
# Overhead of an upload over its physical limit: PAGES pages (default 64;
# FIRMWARE=file for another) from tarnel-cli into tarnel-sim over a real
# pseudo-terminal. The limit is the sum of the pauses the host must keep
# plus the line time of every byte at 19200 bit/s (10 bits a byte), which is
# what `tarnel-cli info` gives as the upload time: for 64 pages
#   connect 1100 + 4480 ms, 64 x (140 + 50) ms, finish 1015 ms, and
#   (40 + 64 x 260 + 2) bytes of line time = 26,783 ms.
# The simulator measures on the wire: its session runs from the first byte's
# start on the line to the host's close, which is the limit less the 50 ms
# of quiet before the first byte.
# Targets: wall time and the wire session at most 1 % above the limit, CPU
# time (user + system of the tarnel-cli process) at most 2 % of the wall time.
#
# usage: bench/upload-overhead.sh [BUILD_DIR]   (default: build; RUNS=3)
#
# With --windows, tarnel-cli.exe of a Windows build runs under wine and
# uploads over wine's COM1, which is linked to the simulator's
# pseudo-terminal (the Win32 port on a real tty):
#   bench/upload-overhead.sh --windows WINDOWS_BUILD [LINUX_BUILD]
# (defaults: build-windows, build; the Linux tree gives tarnel-sim). The
# prefix is WINDOWS_BUILD/wine-bench. Besides the process's wall time (wine's
# start of the program included) it gives the upload's own span, from the
# port's open to its close as the program's --trace records them. CPU is the
# program's and, apart, that of wine's own processes of the prefix (the
# server and its services) over the same run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
windows=""
if [[ "${1:-}" == "--windows" ]]; then
  windows="$(cd "${2:-$here/build-windows}" && pwd)"  # wine takes absolute prefixes only
  build="${3:-$here/build}"
  cli="$windows/bin/tarnel-cli.exe"
  [[ -f "$cli" ]] || { echo "upload-overhead: $cli is not built" >&2; exit 2; }
  prefix="$windows/wine-bench"
  wine_run="$here/tests/windows/wine-run"
  "$wine_run" --setup "$prefix"
else
  build="${1:-$here/build}"
  cli="$build/cli/tarnel-cli"
fi
simulator="$build/sim/tarnel-sim"
runs="${RUNS:-3}"
for tool in "$cli" "$simulator"; do
  [[ -e "$tool" ]] || { echo "upload-overhead: $tool is not built" >&2; exit 2; }
done

# CPU time in ms of wine's own processes of the prefix (not the program).
wine_cpu_ms() {
  python3 - "$prefix" <<'PY'
import os, sys
mark = ("WINEPREFIX=" + sys.argv[1]).encode()
ticks = os.sysconf("SC_CLK_TCK")
total = 0
for pid in filter(str.isdigit, os.listdir("/proc")):
    try:
        env = open("/proc/%s/environ" % pid, "rb").read().split(b"\0")
        cmd = open("/proc/%s/cmdline" % pid, "rb").read().split(b"\0")[0]
        stat = open("/proc/%s/stat" % pid).read().rsplit(")", 1)[1].split()
    except OSError:
        continue
    if mark in env and not cmd.endswith(b"tarnel-cli.exe"):
        total += int(stat[11]) + int(stat[12])  # utime, stime
print(total * 1000 // ticks)
PY
}

work="$(mktemp -d)"
sim_pid=""
cleanup() {
  # the simulator runs as a child of the timing subshell
  [[ -n "$sim_pid" ]] && kill $(pgrep -P "$sim_pid") "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

pages="${PAGES:-64}"
firmware="${FIRMWARE:-}"
if [[ -z "$firmware" ]]; then
  firmware="$work/bench$pages.mot"
  srec_cat -generate 0x010000 $((0x010000 + pages * 256)) \
    -repeat-string "Kora instrument benchmark firmware " \
    -o "$firmware" -Motorola -address-length=3
fi
"$build/cli/tarnel-cli" info "$firmware" --json >"$work/info.json"
read -r floor_ms pages < <(python3 -c 'import json, sys
i = json.load(open(sys.argv[1]))
print(round(i["uploadMilliseconds"]), i["pages"])' "$work/info.json")
# The wire session starts with the first byte, after the 50 ms of quiet.
session_floor_ms=$((floor_ms - 50))
session_ms() {
  python3 -c 'import json, sys; print(round(json.load(open(sys.argv[1]))["sessionMs"]))' "$1"
}
# The pause that came closest to what the boot loader is owed, on the wire.
tightest() {
  python3 -c 'import json, sys
t = json.load(open(sys.argv[1]))["tightestPause"]
print("tightest pause on the wire: %.1f ms after %s (%d ms owed)" % (t["gapMs"], t["after"], t["pauseMs"]))' "$1"
}

if [[ -n "$windows" ]]; then
  printf 'run  wall_ms  over_floor  span_ms  span_over  wire_ms  wire_over  cpu_ms  cpu/wall  wine_cpu_ms  all/wall\n'
  worst_over=0
  worst_span=0
  worst_wire=0
  worst_cpu=0
  worst_all=0
  com1="$prefix/dosdevices/com1"
  windows_firmware="$(WINEPREFIX="$prefix" winepath -w "$firmware" 2>/dev/null)"
  windows_trace="$(WINEPREFIX="$prefix" winepath -w "$work/trace.txt" 2>/dev/null)"
  for ((run = 1; run <= runs; run++)); do
    rm -f "$work/sim.out" "$work/sim.json" "$work/trace.txt" "$com1"
    # wine's device manager sets the COM links up as it starts: it runs
    # before COM1 is linked (and stays 10 s after the last program).
    "$wine_run" "$prefix" cmd.exe /c exit </dev/null >/dev/null 2>&1
    "$simulator" --link "$com1" --out "$work/sim.json" >"$work/sim.out" 2>"$work/sim.err" &
    sim_pid=$!
    for _ in $(seq 1000); do
      [[ -s "$work/sim.out" ]] && break
      sleep 0.01
    done
    wine_before=$(wine_cpu_ms)
    TIMEFORMAT='%3U %3S'
    start_ns=$(date +%s%N)
    { time "$wine_run" "$prefix" "$cli" upload "$windows_firmware" --port COM1 \
        --trace "$windows_trace" </dev/null >"$work/cli.out" 2>"$work/cli.err"; } \
      2>"$work/cli.time" || { cat "$work/cli.out" "$work/cli.err" >&2; exit 1; }
    end_ns=$(date +%s%N)
    wine_after=$(wine_cpu_ms)
    wait "$sim_pid" || { echo "upload-overhead: the simulator saw a faulty session:" >&2; cat "$work/sim.err" >&2; exit 1; }
    sim_pid=""
    rm -f "$com1"
    grep -q '"completed": true' "$work/sim.json" || { echo "upload-overhead: upload not completed" >&2; exit 1; }

    wall_ms=$(((end_ns - start_ns) / 1000000))
    span_ms=$(awk '/# opened/ { opened = $1 } /# closed/ { closed = $1 } END { printf "%d", (closed - opened) / 1000 }' "$work/trace.txt")
    read -r user sys <"$work/cli.time"
    wire_ms=$(session_ms "$work/sim.json")
    line=$(awk -v run="$run" -v wall="$wall_ms" -v span="$span_ms" -v floor="$floor_ms" -v u="$user" -v s="$sys" \
      -v wire="$wire_ms" -v wfloor="$session_floor_ms" -v wine=$((wine_after - wine_before)) \
      'BEGIN { cpu = (u + s) * 1000; printf "%3d  %7d  %9.2f%%  %7d  %8.2f%%  %7d  %8.2f%%  %6.0f  %7.2f%%  %11d  %7.2f%%", run, wall, (wall / floor - 1) * 100, span, (span / floor - 1) * 100, wire, (wire / wfloor - 1) * 100, cpu, cpu / wall * 100, wine, (cpu + wine) / wall * 100 }')
    echo "$line"
    worst_over=$(awk -v a="$worst_over" -v b="$(echo "$line" | awk '{ print $3 + 0 }')" 'BEGIN { print (b > a) ? b : a }')
    worst_span=$(awk -v a="$worst_span" -v b="$(echo "$line" | awk '{ print $5 + 0 }')" 'BEGIN { print (b > a) ? b : a }')
    worst_wire=$(awk -v a="$worst_wire" -v b="$(echo "$line" | awk '{ print $7 + 0 }')" 'BEGIN { print (b > a) ? b : a }')
    worst_cpu=$(awk -v a="$worst_cpu" -v b="$(echo "$line" | awk '{ print $9 + 0 }')" 'BEGIN { print (b > a) ? b : a }')
    worst_all=$(awk -v a="$worst_all" -v b="$(echo "$line" | awk '{ print $11 + 0 }')" 'BEGIN { print (b > a) ? b : a }')
    tightest "$work/sim.json"
  done
  printf 'limit %d ms (pauses and line time of %d pages); worst: process %.2f %% over the limit, upload (open to close) %.2f %%, on the wire %.2f %% (target <= 1 %%); CPU %.2f %% of wall, with wine'"'"'s server and services %.2f %% (target <= 2 %%)\n' \
    "$floor_ms" "$pages" "$worst_over" "$worst_span" "$worst_wire" "$worst_cpu" "$worst_all"
  awk -v o="$worst_span" -v w="$worst_wire" -v c="$worst_all" 'BEGIN { exit !(o <= 1.0 && w <= 1.0 && c <= 2.0) }' ||
    { echo "upload-overhead: target missed" >&2; exit 1; }
  exit 0
fi

printf 'run  wall_ms  over_floor  wire_ms  wire_over  cpu_ms  cpu/wall  sim_cpu_ms\n'
worst_over=0
worst_wire=0
worst_cpu=0
for ((run = 1; run <= runs; run++)); do
  rm -f "$work/sim.out" "$work/sim.json"
  # bash's own `time`: getrusage with millisecond resolution
  (
    TIMEFORMAT='%3U %3S'
    { time "$simulator" --out "$work/sim.json" >"$work/sim.out" 2>"$work/sim.err"; } 2>"$work/sim.time"
  ) &
  sim_pid=$!
  for _ in $(seq 1000); do
    [[ -s "$work/sim.out" ]] && break
    sleep 0.01
  done
  port="$(head -n1 "$work/sim.out")"
  [[ -n "$port" ]] || { echo "upload-overhead: the simulator printed no port" >&2; exit 1; }

  TIMEFORMAT='%3U %3S'
  start_ns=$(date +%s%N)
  { time "$cli" upload "$firmware" --port "$port" >"$work/cli.out" 2>"$work/cli.err"; } 2>"$work/cli.time" ||
    { cat "$work/cli.err" >&2; exit 1; }
  end_ns=$(date +%s%N)
  wait "$sim_pid" || { echo "upload-overhead: the simulator saw a faulty session:" >&2; cat "$work/sim.err" >&2; exit 1; }
  sim_pid=""
  grep -q '"completed": true' "$work/sim.json" || { echo "upload-overhead: upload not completed" >&2; exit 1; }

  wall_ms=$(((end_ns - start_ns) / 1000000))
  read -r user sys <"$work/cli.time"
  read -r suser ssys <"$work/sim.time"
  wire_ms=$(session_ms "$work/sim.json")
  awk -v run="$run" -v wall="$wall_ms" -v floor="$floor_ms" -v wire="$wire_ms" -v wfloor="$session_floor_ms" \
    -v u="$user" -v s="$sys" -v su="$suser" -v ss="$ssys" \
    'BEGIN { cpu = (u + s) * 1000; printf "%3d  %7d  %9.2f%%  %7d  %8.2f%%  %6.0f  %7.2f%%  %10.0f\n", run, wall, (wall / floor - 1) * 100, wire, (wire / wfloor - 1) * 100, cpu, cpu / wall * 100, (su + ss) * 1000 }'
  over=$(awk -v wall="$wall_ms" -v floor="$floor_ms" 'BEGIN { printf "%.4f", (wall / floor - 1) * 100 }')
  wire_over=$(awk -v wire="$wire_ms" -v wfloor="$session_floor_ms" 'BEGIN { printf "%.4f", (wire / wfloor - 1) * 100 }')
  worst_wire=$(awk -v a="$worst_wire" -v b="$wire_over" 'BEGIN { print (b > a) ? b : a }')
  cpu=$(awk -v wall="$wall_ms" -v u="$user" -v s="$sys" 'BEGIN { printf "%.4f", (u + s) * 1000 / wall * 100 }')
  worst_over=$(awk -v a="$worst_over" -v b="$over" 'BEGIN { print (b > a) ? b : a }')
  worst_cpu=$(awk -v a="$worst_cpu" -v b="$cpu" 'BEGIN { print (b > a) ? b : a }')
  tightest "$work/sim.json"
done

printf 'limit %d ms (pauses and line time of %d pages); worst: %.2f %% over the limit, on the wire %.2f %% (target <= 1 %%), CPU %.2f %% of wall (target <= 2 %%)\n' \
  "$floor_ms" "$pages" "$worst_over" "$worst_wire" "$worst_cpu"
awk -v o="$worst_over" -v w="$worst_wire" -v c="$worst_cpu" 'BEGIN { exit !(o <= 1.0 && w <= 1.0 && c <= 2.0) }' ||
  { echo "upload-overhead: target missed" >&2; exit 1; }
