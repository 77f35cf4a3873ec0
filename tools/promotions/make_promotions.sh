#!/usr/bin/env bash
# Makes the two promotion videos the cross-promotion tests and runs play, and the tiny video the
# decoder tests read: stills of the game rendered by the game itself (offscreen driver, scripted
# player, `--screenshot` after a number of frames), each slowly zoomed, encoded with ffmpeg as
# H.264 at 270x480. Run from the repository root after a build:
#   tools/promotions/make_promotions.sh [path/to/kel]
# It rewrites tools/promotions/videos/{hoop_dash,ball_rush}.mp4 and tests/resources/Video/{tiny,eight}.mp4.
set -euo pipefail

kel="${1:-build/test/app/kel}"
out="tools/promotions/videos"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" tests/resources/Video

# One still: a fresh data folder, the scripted player, the last frame of `frames`.
still() {  # name level frames
  local dir="$work/$1-$3"
  SDL_VIDEODRIVER=offscreen "$kel" --size 270x480 --seed 7 --frames "$3" --level "$2" \
    --autoplay 1 --data-dir "$dir" --screenshot "$work/$1-$3.png" >/dev/null 2>&1
}
export -f still
export kel work

# Name, campaign level, the frames each still is taken at.
videos=(
  "hoop_dash 1 150 260 370 480"
  "ball_rush 4 160 280 400 520"
)
for v in "${videos[@]}"; do
  read -r name level frames <<<"$v"
  for f in $frames; do echo "$name $level $f"; done
done | xargs -P 5 -L 1 bash -c 'still "$0" "$1" "$2"'

# Each still becomes 1.5 s at 24 frames a second (36 frames), zooming in a little; cut one
# into the next.
for v in "${videos[@]}"; do
  read -r name level frames <<<"$v"
  inputs=()
  filters=""
  i=0
  for f in $frames; do
    inputs+=(-i "$work/$name-$f.png")
    filters+="[$i:v]scale=540:960,zoompan=z='1+0.0025*on':d=36:s=270x480:fps=24,setsar=1[v$i];"
    i=$((i + 1))
  done
  joined=""
  for ((k = 0; k < i; k++)); do joined+="[v$k]"; done
  ffmpeg -y -loglevel error "${inputs[@]}" \
    -filter_complex "${filters}${joined}concat=n=$i:v=1:a=0,format=yuv420p[out]" -map "[out]" \
    -c:v libx264 -preset veryslow -crf 32 -movflags +faststart -an "$out/$name.mp4"
done

# The tests' files, 64x48 at 10 frames a second: 2 s for the decoder, 8 s for the popup (longer
# than its close delay).
for clip in "tiny 2" "eight 8"; do
  read -r name seconds <<<"$clip"
  ffmpeg -y -loglevel error -f lavfi -i "testsrc=size=64x48:rate=10:duration=$seconds" \
    -pix_fmt yuv420p -c:v libx264 -preset veryslow -crf 35 -an "tests/resources/Video/$name.mp4"
done
ls -l "$out" tests/resources/Video
