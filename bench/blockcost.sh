#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# What a block costs: tapeloom-cli against tzxlist and tapeconv (from
# fuse-emulator-utils) in one run on two tapes made of nothing but tiny
# blocks, where the cost of a block beside its data is all there is:
#   records.tap  a million records of 4 bytes (2 bytes of length, 2 of data)
#   zeros.tap    10 MB of zero bytes: 5 million records of length 0
# Each step runs RUNS rounds (ours, then the peer), and the medians are
# compared: wall time, processor time (user plus system), and peak memory
# (/usr/bin/time's maximum resident set), ours and the peer's, with the
# ratios (below 1: we use less).
#
# usage: bench/blockcost.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  a Release build (default: build)
#   RUNS       runs per command (default: 3)
set -eu

build=${1:-build}
runs=${2:-3}
cli=$build/bin/tapeloom-cli
[ -x "$cli" ] || { echo "missing $cli: build $build with -DCMAKE_BUILD_TYPE=Release" >&2; exit 2; }
for peer in tzxlist tapeconv python3 /usr/bin/time; do
    command -v $peer >/dev/null || { echo "$peer is not installed" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'EOF'
import sys
work = sys.argv[1]
with open(f"{work}/records.tap", "wb") as f:
    f.write(b"\x02\x00\xff\xff" * 1_000_000)
with open(f"{work}/zeros.tap", "wb") as f:
    f.write(bytes(10_000_000))
EOF

# run COMMAND...: prints "wall-ms cpu-ms peak-kb" of one run.
run() {
    sync
    start=$(date +%s%N)
    /usr/bin/time -f '%M %U %S' -o "$work/.time" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    wall=$(( ($(date +%s%N) - start) / 1000000 ))
    tail -n 1 "$work/.time" | awk -v w="$wall" '{ printf "%d %d %d\n", w, ($2 + $3) * 1000, $1 }'
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# step LABEL "OURS" "PEER" [OUR-OUTPUT PEER-OUTPUT]
step() {
    label=$1 ours=$2 theirs=$3
    : >"$work/o"; : >"$work/p"
    i=0
    while [ "$i" -lt "$runs" ]; do
        # shellcheck disable=SC2086
        run $ours >>"$work/o"
        # shellcheck disable=SC2086
        run $theirs >>"$work/p"
        i=$((i + 1))
    done
    # A conversion whose output (ours or the peer's) is empty compared nothing.
    for made in ${4:-} ${5:-}; do
        [ -s "$made" ] || { echo "$label: $made is empty, so the step compares nothing" >&2; exit 1; }
    done
    ow=$(cut -d' ' -f1 "$work/o" | median); oc=$(cut -d' ' -f2 "$work/o" | median); om=$(cut -d' ' -f3 "$work/o" | median)
    pw=$(cut -d' ' -f1 "$work/p" | median); pc=$(cut -d' ' -f2 "$work/p" | median); pm=$(cut -d' ' -f3 "$work/p" | median)
    awk -v l="$label" -v ow="$ow" -v oc="$oc" -v om="$om" -v pw="$pw" -v pc="$pc" -v pm="$pm" 'BEGIN {
        printf "%-22s %8d %8d %5.2f | %8d %8d %5.2f | %8.1f %8.1f %5.2f\n", l,
            ow, pw, ow / (pw ? pw : 1), oc, pc, oc / (pc ? pc : 1), om / 1024, pm / 1024, om / (pm ? pm : 1) }'
}

w=$work
printf '%-22s %8s %8s %5s | %8s %8s %5s | %8s %8s %5s\n' "step (ours / peer)" \
    "wall ms" "peer" "ratio" "cpu ms" "peer" "ratio" "peak MB" "peer" "ratio"
step "list records.tap" "$cli list $w/records.tap" "tzxlist $w/records.tap"
step "records.tap -> TZX" "$cli convert $w/records.tap $w/o1.tzx" "tapeconv $w/records.tap $w/p1.tzx" $w/o1.tzx $w/p1.tzx
step "list zeros.tap" "$cli list $w/zeros.tap" "tzxlist $w/zeros.tap"
step "zeros.tap -> TZX" "$cli convert $w/zeros.tap $w/o2.tzx" "tapeconv $w/zeros.tap $w/p2.tzx" $w/o2.tzx $w/p2.tzx
