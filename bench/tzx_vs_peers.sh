#!/bin/sh
# Times a large TZX image (about 26 MB, 15000 blocks of eight IDs) through
# tapeloom-cli beside tzxlist and tapeconv (fuse-emulator-utils) on the same
# file in the same run, and prints the ratio of our time to the peer's
# (below 1: we are faster).
#
# usage: bench/tzx_vs_peers.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  a Release build with the benchmarks (default: build)
#   RUNS       timed runs per step, the best counts (default: 3)
set -eu

build=${1:-build}
runs=${2:-3}
cli=$build/bin/tapeloom-cli
gen=$build/bench/bench_tzxgen
for tool in "$cli" "$gen"; do
    [ -x "$tool" ] || { echo "missing $tool: build $build with -DCMAKE_BUILD_TYPE=Release" >&2; exit 2; }
done
for peer in tzxlist tapeconv; do
    command -v $peer >/dev/null || { echo "$peer (fuse-emulator-utils) is not installed" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/timing.sh"

row() { # label ours-ms theirs-ms
    ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { if (b == 0) b = 1; printf "%.2f", a / b }')
    printf '%-40s %8d ms %8d ms %8s\n' "$1" "$2" "$3" "$ratio"
}

"$gen" "$work/large.tzx" 4000 6500
echo "input: $(du -h "$work/large.tzx" | cut -f1), $(tzxlist "$work/large.tzx" | grep -c '^--= Block') TZX blocks"
printf '%-40s %11s %11s %8s\n' "step (tapeloom / peer)" "tapeloom" "peer" "ratio"
row "list / tzxlist" \
    "$(best_ms "$cli" list "$work/large.tzx")" "$(best_ms tzxlist "$work/large.tzx")"
row "TZX->TZX / tapeconv TZX->TZX" \
    "$(best_ms "$cli" convert "$work/large.tzx" "$work/ours.tzx")" \
    "$(best_ms tapeconv "$work/large.tzx" "$work/theirs.tzx")"
row "TZX->TAP / tapeconv TZX->TAP" \
    "$(best_ms "$cli" convert "$work/large.tzx" "$work/ours.tap" --force)" \
    "$(best_ms tapeconv "$work/large.tzx" "$work/theirs.tap")"
