#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Worn cassettes: generates three tapes (ROM-speed and turbo blocks, several
# headers and data), records them with the independent tape2wav (44.1 kHz),
# damages the recordings at fixed levels, reads each back with ours
# (tapeloom-cli convert to TZX) and with audio2tape (fuse-emulator-utils), and
# prints per damage the tape records each recovered byte for byte and our
# speed as a multiple of the time the recordings play.
#
# Turbo records count only when they come back as data: a reader that keeps
# them as a recording of pulses does not recover them.
#
# The combinations damage in the order a cassette meets it: worn highs and
# hiss are on the tape (a dropout takes the hiss down with the signal), then
# the motor, the head and the player's amplifier and mains hum.
#
# usage: bench/audio_rescue.sh [BUILD_DIR] [CLI]
#   CLI defaults to BUILD_DIR/bin/tapeloom-cli (give another to compare).
set -eu

build=${1:-build}
cli=${2:-$build/bin/tapeloom-cli}
tool=$build/bench/bench_audiorescue
for t in "$cli" "$tool"; do
    [ -x "$t" ] || { echo "missing $t: build $build with -DCMAKE_BUILD_TYPE=Release" >&2; exit 2; }
done
for t in tape2wav audio2tape; do
    command -v "$t" >/dev/null || { echo "$t is not installed (fuse-emulator-utils)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tapes="0 1 2"
for n in $tapes; do
    "$tool" tape "$n" "$work/tape$n.tzx"
    tape2wav -r 44100 "$work/tape$n.tzx" "$work/clean$n.wav"
done

# name recipe
rows='clean clean
stereo stereo
hum-6dB hum:-6
hum0dB hum:0
hum+6dB hum:6
noise+6dB noise:6
noise+3dB noise:3
noise0dB noise:0
noise-5dB noise:-5
lowpass2k2 lowpass:2200
speed+6% speed:6
speed-6% speed:-6
wobble4% wobble:4
clipping clip
dropouts dropouts
azimuth azimuth
deadchannel deadchannel
inverted invert
combo-home lowpass:2200+noise:10+wobble:4+hum:0
combo-worn noise:10+azimuth+speed:-6+dropouts+clip+invert'

now() { date +%s.%N; }
printf '%-12s %9s %9s %9s\n' damage ours audio2tape speed
echo "$rows" | while read -r name recipe; do
    ours=0 peer=0 all=0 spent=0 played=0
    for n in $tapes; do
        in=$work/damaged.wav
        "$tool" degrade "$recipe" "$work/clean$n.wav" "$in"
        rm -f "$work/ours.tzx" "$work/peer.tzx"
        start=$(now)
        "$cli" convert "$in" "$work/ours.tzx" --force >/dev/null 2>&1 || true
        end=$(now)
        audio2tape "$in" "$work/peer.tzx" >/dev/null 2>&1 || true
        set -- $("$tool" count "$work/tape$n.tzx" "$work/ours.tzx")
        ours=$((ours + $1)) all=$((all + $2))
        set -- $("$tool" count "$work/tape$n.tzx" "$work/peer.tzx")
        peer=$((peer + $1))
        channels=$(od -An -tu2 -j22 -N2 "$in" | tr -d ' ')
        played=$(awk -v p="$played" -v s="$(stat -c %s "$in")" -v c="$channels" \
            'BEGIN { print p + (s - 44) / 2 / c / 44100 }')
        spent=$(awk -v p="$spent" -v a="$start" -v b="$end" 'BEGIN { print p + b - a }')
        rm -f "$in"
    done
    speed=$(awk -v p="$played" -v s="$spent" 'BEGIN { printf "%.0fx", p / s }')
    printf '%-12s %5s/%-3s %5s/%-3s %9s\n' "$name" "$ours" "$all" "$peer" "$all" "$speed"
done
