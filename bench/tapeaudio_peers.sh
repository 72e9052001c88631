#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Times reading a ten-minute 44.1 kHz tape recording into blocks: ours
# (tapeloom-cli list) beside audio2tape (fuse-emulator-utils) on the same
# file, whole-process wall times, median of RUNS runs each.
#
# usage: bench/tapeaudio_peers.sh [BUILD_DIR] [RUNS]
set -eu

build=${1:-build}
runs=${2:-3}
cli=$build/bin/tapeloom-cli
gen=$build/bench/bench_tapeaudio
for tool in "$cli" "$gen"; do
    [ -x "$tool" ] || { echo "missing $tool: build $build with -DCMAKE_BUILD_TYPE=Release" >&2; exit 2; }
done
command -v audio2tape >/dev/null || { echo "audio2tape is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" --write "$work/tape.wav"
seconds=$(awk -v size="$(stat -c %s "$work/tape.wav")" 'BEGIN { printf "%.1f", (size - 44) / 2 / 44100 }')

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
wall() { /usr/bin/time -f %e "$@" >/dev/null 2>"$work/time" || true; tail -n 1 "$work/time"; }

ours=$(for i in $(seq "$runs"); do wall "$cli" list "$work/tape.wav"; done | median)
peer=$(for i in $(seq "$runs"); do wall audio2tape "$work/tape.wav" "$work/peer.tzx"; done | median)
echo "recording: ${seconds} s"
echo "tapeloom-cli list: ${ours} s ($(awk -v t="$ours" -v s="$seconds" 'BEGIN { printf "%.2f%%", 100 * t / s }') of playing time)"
echo "audio2tape:        ${peer} s ($(awk -v t="$peer" -v s="$seconds" 'BEGIN { printf "%.2f%%", 100 * t / s }') of playing time)"
