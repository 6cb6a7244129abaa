#!/usr/bin/env bash
# Rebuilds res/connect.gif and res/disconnect.gif from make-animations.cpp
# (giflib: libgif-dev).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"${CXX:-c++}" -std=c++20 -O2 -Wall -Wextra -I"$root" -o "$tmp/make-animations" \
  "$root/tools/make-animations.cpp" "$root/tools/GifAnimation.cpp" "$root/tools/OutputFile.cpp" -lgif
"$tmp/make-animations" "$root/res"
echo "wrote $root/res/connect.gif and $root/res/disconnect.gif"
