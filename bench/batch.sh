#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the batch commands over a folder of a few hundred tapes (the shared
# corpus's tapes, copied several times) with one job and with two: check and
# convert to TZX, alternating, medians of the runs. The ratio one job / two
# jobs near 2 means the batch uses both cores.
#
# usage: bench/batch.sh [BUILD_DIR] [RUNS] [COPIES]
#   BUILD_DIR  a Release build (default: build)
#   RUNS       runs per command (default: 5)
#   COPIES     copies of the corpus tapes (default: 3)
set -eu

build=${1:-build}
runs=${2:-5}
copies=${3:-3}
cli=$build/bin/tapeloom-cli
corpus=$(dirname "$0")/../../shared/testdata
[ -x "$cli" ] || { echo "missing $cli: build $build first" >&2; exit 2; }
[ -d "$corpus/tap" ] || { echo "missing the shared corpus at $corpus" >&2; exit 2; }
command -v /usr/bin/time >/dev/null || { echo "/usr/bin/time is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/timing.sh"

i=0
while [ "$i" -lt "$copies" ]; do
    for folder in tap tzx pzx csw; do
        mkdir -p "$work/in/$i/$folder"
        cp "$corpus/$folder"/* "$work/in/$i/$folder/"
    done
    i=$((i + 1))
done
files=$(find "$work/in" -type f | wc -l)
echo "$files files, $(du -sh "$work/in" | cut -f1)"

# measure LABEL COMMAND: medians of RUNS runs with one job and with two.
measure() {
    label=$1 cmd=$2
    : >"$work/one.ms"; : >"$work/two.ms"
    r=0
    while [ "$r" -lt "$runs" ]; do
        rm -rf "$work/out"
        set -- $(run_ms sh -c "$cmd --jobs 1 >/dev/null || true"); echo "$1" >>"$work/one.ms"
        rm -rf "$work/out"
        set -- $(run_ms sh -c "$cmd --jobs 2 >/dev/null || true"); echo "$1" >>"$work/two.ms"
        r=$((r + 1))
    done
    one=$(median <"$work/one.ms")
    two=$(median <"$work/two.ms")
    awk -v l="$label" -v a="$one" -v b="$two" \
        'BEGIN { printf "%-22s --jobs 1: %7.1f ms   --jobs 2: %7.1f ms   speed-up %.2f\n", l, a / 1000, b / 1000, a / b }'
}

measure "check" "$cli check $work/in --quiet"
measure "convert to TZX" "$cli convert -t tzx -o $work/out --force --quiet $work/in"
