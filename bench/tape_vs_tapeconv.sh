#!/bin/sh
# Times whole-file conversions of large tapes by tapeloom-cli and by tapeconv
# (fuse-emulator-utils) on the same files in the same run, and prints the
# ratio of our time to the peer's (below 1: we are faster).
#
# usage: bench/tape_vs_tapeconv.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  a Release build with the benchmarks (default: build)
#   RUNS       timed runs per conversion, the best counts (default: 3)
set -eu

build=${1:-build}
runs=${2:-3}
cli=$build/bin/tapeloom-cli
gen=$build/bench/bench_tapegen
for tool in "$cli" "$gen"; do
    [ -x "$tool" ] || { echo "missing $tool: build $build with -DCMAKE_BUILD_TYPE=Release" >&2; exit 2; }
done
command -v tapeconv >/dev/null || { echo "tapeconv (fuse-emulator-utils) is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/timing.sh"

compare() { # label in ours theirs
    ours=$(best_ms "$cli" convert "$work/$2" "$work/ours_$3")
    theirs=$(best_ms tapeconv "$work/$2" "$work/theirs_$4")
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { if (b == 0) b = 1; printf "%.2f", a / b }')
    printf '%-34s %10s %8d ms %8d ms %8s\n' "$1" "$(du -h "$work/$2" | cut -f1)" "$ours" "$theirs" "$ratio"
}

"$gen" tap "$work/large.tap" 3000 16384          # 6000 records, about 49 MB
"$gen" tap "$work/medium.tap" 16 16384           # source of a peer-made recording
"$gen" csw "$work/large.csw" 6000000             # 6 million pulses (about 40 min of tape), Z-RLE
tapeconv "$work/medium.tap" "$work/peer.csw" >/dev/null

# tapeconv cannot write a CSW file from a CSW file (it stops with a
# floating-point exception), so for recordings it writes TZX: the same
# reading and unpacking, its own writing. It also aborts on recordings much
# longer than these (its TZX direct recording overflows), hence 6M pulses.
printf '%-34s %10s %11s %11s %8s\n' "conversion (tapeloom / tapeconv)" "size" "tapeloom" "tapeconv" "ratio"
compare "TAP->TAP / TAP->TAP (6000 rec.)" large.tap large.tap large.tap
compare "CSW->CSW / CSW->TZX (6M pulses)" large.csw large.csw large.tzx
compare "CSW->CSW / CSW->TZX (tapeconv's)" peer.csw peer.csw peer.tzx
