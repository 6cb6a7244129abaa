#!/usr/bin/env bash
# Writes the GIF files the decoder is checked on against giflib, made by
# two common encoders (ImageMagick and gifsicle). Usage: make-fixtures.sh DIR
set -euo pipefail
out=${1:?usage: make-fixtures.sh DIR}
mkdir -p "$out"
cd "$out"
im() { convert "$@"; }

im -size 17x11 gradient:red-blue -colors 16 one-frame.gif
im -size 8x6 -delay 0 xc:red -delay 5 xc:lime -delay 20 xc:blue -delay 7 gradient:white-black delays.gif
for h in 1 2 3 5 8 13 40; do
  im -size 7x$h gradient:yellow-navy -colors 8 -interlace GIF interlaced-h$h.gif
done
gifsicle --interlace one-frame.gif > interlaced-gifsicle.gif
im -size 12x10 gradient:red-yellow -colors 8 warm.gif
im -size 12x10 gradient:blue-cyan -colors 32 cold.gif
im warm.gif cold.gif warm.gif local-tables.gif
im -size 20x9 pattern:checkerboard -colors 2 two-colors.gif
im -seed 7 -size 64x48 xc: +noise Random -colors 256 colors-256.gif
im -size 13x5 gradient:green-white -colors 4 GIF87:gif87a.gif
im -comment "made for the decoder tests" -loop 3 -delay 5 -size 9x9 xc:red xc:blue comment-loop.gif
gifsicle --comment "a comment" --loopcount=forever -d 3 warm.gif warm.gif > gifsicle-loop.gif
im -page 40x30+0+0 -size 40x30 xc:white -page +5+7 -size 10x8 xc:red \
   -page +30+20 -size 6x4 xc:blue -set dispose none offset-frames.gif
im -seed 11 -size 24x24 xc:gray +noise Gaussian -colors 16 -duplicate 5 -delay 4 \
   -distort SRT '%[fx:t*30]' gifsicle-in.gif
gifsicle -O3 gifsicle-in.gif > gifsicle-optimised.gif
im -seed 3 -size 300x300 xc: +noise Random -colors 256 noise-large.gif
gifsicle --interlace noise-large.gif > noise-large-interlaced.gif
rm -f warm.gif cold.gif gifsicle-in.gif
