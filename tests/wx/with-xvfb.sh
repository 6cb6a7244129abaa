#!/usr/bin/env bash
# Runs a command on a private X server. Xvfb picks a free display itself
# (-displayfd), so any number of these can run side by side.
set -uo pipefail
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
for _ in $(seq 200); do
  [[ -s "$dir/display" ]] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "with-xvfb: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$dir/display")"
# The tool scans COM1 to COM10 at start-up: a name no test points at a
# simulator resolves in an empty device folder, never to a real port, and
# no ports file of the user's is read.
mkdir -m 0700 "$dir/dev"
export TARNEL_DEV_DIR="$dir/dev"
export XDG_CONFIG_HOME="$dir/no-config"
"$@"
