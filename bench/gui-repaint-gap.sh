#!/usr/bin/env bash
# The desktop tool's liveliness during an upload: the longest gap between two
# repaints of the playing connect animation, against its frame delay. Runs
# the real program under Xvfb, uploading examples/example.mot into tarnel-sim.
# Usage: bench/gui-repaint-gap.sh [build directory] [runs]   (default: build, 3)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-3}"
tarnel="$build/app/wx/tarnel"
sim="$build/sim/tarnel-sim"

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
# The tool scans COM1 to COM10 at start-up: only the simulator's name points
# anywhere, the others go to an empty device folder of our own.
mkdir -m 0700 "$work/dev"

for run in $(seq "$runs"); do
  "$sim" >"$work/sim.out" 2>&1 &
  simpid=$!
  for _ in $(seq 100); do [[ -s "$work/sim.out" ]] && break; sleep 0.05; done
  rm -rf "$work/run" "$work/log"
  mkdir -m 0700 "$work/run"
  env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$work" XDG_RUNTIME_DIR="$work/run" \
    TARNEL_COM1="$(head -n1 "$work/sim.out")" TARNEL_DEV_DIR="$work/dev" TARNEL_TEST_LOG="$work/log" \
    TARNEL_REPAINT_LOG="$work/repaints.$run" \
    "$tarnel" "$root/examples/example.mot" &
  toolpid=$!
  for _ in $(seq 400); do grep -q ready "$work/log" 2>/dev/null && break; sleep 0.05; done
  windows="$(xdotool search --sync --onlyvisible --name 'Tarnel')"
  window="${windows%%$'\n'*}"
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers ctrl+u
  for _ in $(seq 600); do grep -Eq 'run	(done|ended)' "$work/log" 2>/dev/null && break; sleep 0.05; done
  grep -q 'run	done' "$work/log" || { echo "run $run did not complete" >&2; exit 1; }
  kill "$toolpid"; wait "$toolpid" 2>/dev/null || true
  wait "$simpid" 2>/dev/null || true
done

python3 - "$root/res/connect.gif" "$work" "$runs" <<'PY'
import sys
gif, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(gif, 'rb').read()
delays, i = [], 0
while True:
    i = data.find(b'\x21\xf9\x04', i)
    if i < 0:
        break
    delays.append(int.from_bytes(data[i + 4:i + 6], 'little') * 10 or 100)
    i += 8
frame = max(delays) if delays else 100
worst = 0.0
for run in range(1, runs + 1):
    stamps = [int(line.split('\t')[1]) for line in open(f"{work}/repaints.{run}")
              if line.split('\t')[0] == '1006']
    gaps = [(b - a) / 1000 for a, b in zip(stamps, stamps[1:])]
    print(f"run {run}: {len(stamps)} repaints, longest gap {max(gaps):.1f} ms")
    worst = max(worst, max(gaps))
print(f"connect.gif frame delays {sorted(set(delays))} ms; budget {frame} + 50 = {frame + 50} ms")
print(f"longest gap over {runs} runs: {worst:.1f} ms -> {'within' if worst <= frame + 50 else 'OVER'} budget")
PY
