#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# What a file manager's thumbnail costs: tapeloom-thumbnailer on a small tape
# with a loading screen, on a 50 MB tape that starts with the same loading
# screen and goes on with 25,000 records (which the thumbnailer should never
# read), and for comparison on the same 50 MB tape with the screen at its
# end (read to the end) and tapeloom-cli render of the first screen (which
# loads the whole list). The 50 MB tape also as TZX. Medians of RUNS runs:
# wall time, processor time and peak memory. The peak counts the pages of
# the mapped file the process touched, which the file cache holds anyway:
# the type check that walks a TAP's chain of record lengths (and, on other
# files, tries them as such a chain) touches pages all over a long file.
# Run it on an idle machine: other work shows in the wall times.
#
# usage: bench/thumbnail.sh [BUILD_DIR] [RUNS] [CORPUS]
#   BUILD_DIR  a Release build (default: build)
#   RUNS       runs per command (default: 5)
#   CORPUS     the shared sample files (default: ../shared/testdata)
set -eu

build=${1:-build}
runs=${2:-5}
corpus=${3:-../shared/testdata}
thumbnailer=$build/bin/tapeloom-thumbnailer
cli=$build/bin/tapeloom-cli
for program in "$thumbnailer" "$cli"; do
    [ -x "$program" ] || { echo "missing $program: build $build with -DCMAKE_BUILD_TYPE=Release" >&2; exit 2; }
done
screen_tape=$corpus/tap/rustzx_simple_tape.tap
[ -f "$screen_tape" ] || { echo "missing $screen_tape" >&2; exit 2; }
for tool in python3 /usr/bin/time; do
    command -v $tool >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 25,000 header and data records of 2,000 bytes: 50 MB.
python3 - "$work/records.tap" <<'PYTHON'
import sys
def record(flag, data):
    body = bytes([flag]) + data
    check = 0
    for b in body:
        check ^= b
    return (len(body) + 1).to_bytes(2, "little") + body + bytes([check])
data = bytes((i * 7) & 0xFF for i in range(2000))
with open(sys.argv[1], "wb") as f:
    for n in range(25000):
        name = f"blk{n}".ljust(10).encode()
        header = bytes([3]) + name + (2000).to_bytes(2, "little") + (32768).to_bytes(2, "little") * 2
        f.write(record(0, header) + record(0xFF, data))
PYTHON
cp "$screen_tape" "$work/small.tap"
cat "$screen_tape" "$work/records.tap" > "$work/first.tap"
cat "$work/records.tap" "$screen_tape" > "$work/last.tap"
"$cli" convert "$work/first.tap" "$work/first.tzx" >/dev/null
screen_row=$("$cli" list "$work/small.tap" |
             awk -F '\t' 'NR > 1 && $2 ~ /^ *Screen data$/ { print NR - 2; exit }')

# run_ms and median (bench_proctime times the process when it is built).
. "$(dirname "$0")/timing.sh"

measure() { # LABEL COMMAND...
    label=$1
    shift
    : > "$work/.runs"
    i=0
    while [ $i -lt "$runs" ]; do
        run_ms "$@" >> "$work/.runs"
        i=$((i + 1))
    done
    wall=$(awk '{ printf "%.1f\n", $1 / 1000 }' "$work/.runs" | median)
    peak=$(cut -d' ' -f2 "$work/.runs" | median)
    cpu=$(awk '{ printf "%.1f\n", $3 / 1000 }' "$work/.runs" | median)
    printf '%-46s %10s %10s %10s\n' "$label" "$wall" "$cpu" "$peak"
    echo "$wall" > "$work/.last"
}

size() { stat -c %s "$1"; }
printf '%-46s %10s %10s %10s\n' "thumbnail at 256" "wall ms" "cpu ms" "peak KB"
measure "small tape ($(size "$work/small.tap") bytes)" "$thumbnailer" -s 256 "$work/small.tap" "$work/out.png"
small=$(cat "$work/.last")
measure "50 MB tape, screen first ($(size "$work/first.tap") bytes)" "$thumbnailer" -s 256 "$work/first.tap" "$work/out.png"
large=$(cat "$work/.last")
measure "50 MB TZX, screen first ($(size "$work/first.tzx") bytes)" "$thumbnailer" -s 256 "$work/first.tzx" "$work/out.png"
measure "50 MB tape, screen last" "$thumbnailer" -s 256 "$work/last.tap" "$work/out.png"
measure "tapeloom-cli render, 50 MB tape, screen first" "$cli" render "$work/first.tap" "$screen_row" "$work/out.png"
awk -v s="$small" -v l="$large" 'BEGIN { printf "50 MB tape / small tape (wall): %.2f\n", (s > 0) ? l / s : 0 }'
