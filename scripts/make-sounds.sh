#!/usr/bin/env bash
# Makes the program's two built-in notification sounds with SoX (Debian's
# packages sox and libsox-fmt-base):
#   resources/shell/sound0.ogg  2,786 samples, the higher click (the first beat
#                               of a bar; the refusal signal's first two sounds)
#   resources/shell/sound1.ogg  2,799 samples, the lower click (the other beats;
#                               the refusal signal's last sound)
# Both are Ogg Vorbis, mono, 44,100 Hz, about 63 ms: a sine tone that starts
# within half a millisecond and dies away over the rest of its length, so it
# sounds as a short click over music. The files are committed; run this again
# only to change the sounds.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v sox >/dev/null || { echo "sox is missing: apt-get install sox libsox-fmt-base" >&2; exit 1; }

make_click() {  # $1: file, $2: length in samples, $3: pitch in Hz
  local out=$1 samples=$2 pitch=$3
  # Two partials (the tone and its octave, softer) give the click a sharper
  # edge than a pure sine: synth makes them as two channels, which remix
  # mixes into one; "fade q" rises in 20 samples and falls to silence at the
  # last sample.
  sox -q -r 44100 -c 2 -n -r 44100 -c 1 -b 16 "$out" \
    synth "${samples}s" sine "$pitch" sine "$((pitch * 2))" remix 1v0.7,2v0.3 \
    fade q 20s "${samples}s" "$((samples - 20))s" gain -n -3
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_click "$work/sound0.wav" 2786 1568
make_click "$work/sound1.wav" 2799 1046
for n in 0 1; do
  sox -q "$work/sound$n.wav" -C 6 "resources/shell/sound$n.ogg"
  printf 'sound%s.ogg: %s samples, %s bytes\n' "$n" "$(soxi -s "resources/shell/sound$n.ogg")" \
         "$(stat -c %s "resources/shell/sound$n.ogg")"
done
