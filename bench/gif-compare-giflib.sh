#!/bin/sh
# Whole-process decoding of a 1024 x 1024, 20-frame, 256-colour animation of
# noise (written by ImageMagick) by the indicator's decoder (gif-decode) and
# by giflib's DGifSlurp (gif-slurp), side by side. Both print a checksum of
# every pixel index (--checksum, outside the timing); the script stops when
# they differ. Exit status 1 also when ours is more than 5 % slower.
#   bench/gif-compare-giflib.sh [BUILD_DIR]      (default: build)
set -eu

build=${1:-build}
ours=$build/bench/gif-decode
giflib=$build/bench/gif-slurp
for tool in "$ours" "$giflib"; do
    [ -x "$tool" ] || { echo "missing $tool: build the tree first (cmake --build $build)" >&2; exit 2; }
done
for tool in convert hyperfine; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One quantised noise picture, rolled by a different offset for each frame:
# every frame is noise and all share the 256-colour table.
convert -seed 4 -size 1024x1024 xc: +noise Random -colors 256 "$work/noise.gif"
set --
i=0
while [ $i -lt 20 ]; do
    set -- "$@" "(" "$work/noise.gif" -roll "+$((i * 97))+$((i * 53))" ")"
    i=$((i + 1))
done
convert "$@" -delay 5 -loop 0 "$work/anim.gif"
echo "input: $(stat -c %s "$work/anim.gif") bytes, $("$giflib" "$work/anim.gif")"

a=$("$ours" --checksum "$work/anim.gif")
b=$("$giflib" --checksum "$work/anim.gif")
if [ "$a" != "$b" ]; then
    echo "pixels differ: gif-decode says '$a', gif-slurp says '$b'" >&2
    exit 1
fi

echo "same pixels: $a"
hyperfine -N --warmup 3 --runs 30 --style basic --export-json "$work/times.json" \
    -n gif-slurp "$giflib $work/anim.gif" \
    -n gif-decode "$ours $work/anim.gif" >/dev/null 2>&1

mean() { sed -n "/\"command\": \"$1\"/,/\"mean\"/p" "$work/times.json" | sed -n 's/.*"mean": \([0-9.e-]*\).*/\1/p'; }
slurp=$(mean gif-slurp)
decode=$(mean gif-decode)
awk -v s="$slurp" -v d="$decode" 'BEGIN {
    printf "giflib DGifSlurp   %7.1f ms\n", s * 1000
    printf "tarnel readGif     %7.1f ms\n", d * 1000
    printf "ratio ours/giflib  %7.2f (below 1: ours is faster)\n", d / s
    exit (d <= s * 1.05) ? 0 : 1
}'
