#!/usr/bin/env bash
# Overhead of an upload over the fixed pacing of the protocol: 16 pages from
# tarnel-cli into tarnel-sim over a real pseudo-terminal (no line time), so
# the floor is the sum of the pauses the host must keep:
#   connect 1100 + 4480 ms, 16 x (140 + 50) ms, finish 1015 ms = 9635 ms.
# Targets: wall time at most 1 % above that floor, CPU time (user + system of
# the tarnel-cli process) at most 2 % of the wall time.
#
# usage: bench/upload-overhead.sh [BUILD_DIR]   (default: build; RUNS=3)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
cli="$build/cli/tarnel-cli"
simulator="$build/sim/tarnel-sim"
runs="${RUNS:-3}"
for tool in "$cli" "$simulator"; do
  [[ -x "$tool" ]] || { echo "upload-overhead: $tool is not built" >&2; exit 2; }
done

work="$(mktemp -d)"
sim_pid=""
cleanup() {
  # the simulator runs as a child of the timing subshell
  [[ -n "$sim_pid" ]] && kill $(pgrep -P "$sim_pid") "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

firmware="$work/bench16.mot"
srec_cat -generate 0x010000 0x011000 -repeat-string "Kora instrument benchmark firmware " \
  -o "$firmware" -Motorola -address-length=3
pages=16
floor_ms=$((1100 + 4480 + pages * 190 + 1015))

printf 'run  wall_ms  over_floor  cpu_ms  cpu/wall  sim_cpu_ms\n'
worst_over=0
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
  awk -v run="$run" -v wall="$wall_ms" -v floor="$floor_ms" -v u="$user" -v s="$sys" -v su="$suser" -v ss="$ssys" \
    'BEGIN { cpu = (u + s) * 1000; printf "%3d  %7d  %9.2f%%  %6.0f  %7.2f%%  %10.0f\n", run, wall, (wall / floor - 1) * 100, cpu, cpu / wall * 100, (su + ss) * 1000 }'
  over=$(awk -v wall="$wall_ms" -v floor="$floor_ms" 'BEGIN { printf "%.4f", (wall / floor - 1) * 100 }')
  cpu=$(awk -v wall="$wall_ms" -v u="$user" -v s="$sys" 'BEGIN { printf "%.4f", (u + s) * 1000 / wall * 100 }')
  worst_over=$(awk -v a="$worst_over" -v b="$over" 'BEGIN { print (b > a) ? b : a }')
  worst_cpu=$(awk -v a="$worst_cpu" -v b="$cpu" 'BEGIN { print (b > a) ? b : a }')
done

printf 'floor %d ms (sum of the pauses for %d pages); worst: %.2f %% over the floor (target <= 1 %%), CPU %.2f %% of wall (target <= 2 %%)\n' \
  "$floor_ms" "$pages" "$worst_over" "$worst_cpu"
awk -v o="$worst_over" -v c="$worst_cpu" 'BEGIN { exit !(o <= 1.0 && c <= 2.0) }' ||
  { echo "upload-overhead: target missed" >&2; exit 1; }
