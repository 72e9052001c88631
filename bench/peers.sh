#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Times tapeloom-cli against the independent peers (tzxlist, tapeconv and
# snapconv from fuse-emulator-utils) on large generated files in one run:
# RUNS rounds, each running every step once, ours and then the peer's
# command, and the medians of the whole-process wall times are compared
# (ratio below 1: we are faster). Also prints our median peak memory, in MB and as a multiple of the
# input plus the output size, and the ratio of the median processor times
# (user plus system), which on a machine busy with other work is steadier
# than the wall times but leaves out waiting for the disk (our saves wait for
# their sync; the peers' do not). For each conversion, "floor" is the ratio
# to the peer's wall time of bench_durablefloor, which only reads the input
# and writes an output of our output's size the way our saves do (synced,
# renamed, the folder synced): no converter that keeps its output safe can
# go below it on this machine.
#
# usage: bench/peers.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  a Release build with the benchmarks (default: build)
#   RUNS       runs per command (default: 7)
set -eu

build=${1:-build}
runs=${2:-7}
cli=$build/bin/tapeloom-cli
tapegen=$build/bench/bench_tapegen
tzxgen=$build/bench/bench_tzxgen
for tool in "$cli" "$tapegen" "$tzxgen"; do
    [ -x "$tool" ] || { echo "missing $tool: build $build with -DCMAKE_BUILD_TYPE=Release" >&2; exit 2; }
done
for peer in tzxlist tapeconv snapconv /usr/bin/time; do
    command -v $peer >/dev/null || { echo "$peer is not installed" >&2; exit 2; }
done

proctime=0
[ -x "$build/bench/bench_proctime" ] && proctime=1
floor=
[ -x "$build/bench/bench_durablefloor" ] && floor=$build/bench/bench_durablefloor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/timing.sh"

size_of() { [ -f "$1" ] && stat -c %s "$1" || echo 0; }

# step LABEL INPUT OURS-OUTPUT "OURS COMMAND" "PEER COMMAND" [PEER-OUTPUT]
# adds a step; run_steps then runs every step once per round, RUNS rounds,
# so that a stretch of time when the machine is slow falls on every step
# a little instead of on one step's every run.
step() {
    printf '%s|%s|%s|%s|%s|%s\n' "$1" "$2" "$3" "$4" "$5" "${6:-}" >>"$work/steps"
}

run_steps() {
    round=0
    while [ "$round" -lt "$runs" ]; do
        k=0
        while IFS='|' read -r label input output ours theirs theirOutput; do
            k=$((k + 1))
            # shellcheck disable=SC2086
            set -- $(run_ms $ours </dev/null)
            echo "$1" >>"$work/$k.ours.ms"; echo "$2" >>"$work/$k.ours.kb"; echo "$3" >>"$work/$k.ours.cpu"
            # shellcheck disable=SC2086
            set -- $(run_ms $theirs </dev/null)
            echo "$1" >>"$work/$k.theirs.ms"; echo "$3" >>"$work/$k.theirs.cpu"
            if [ "$floor" ] && [ "$output" != /dev/null ]; then
                set -- $(run_ms "$floor" "$input" "$work/floor$k.out" "$(size_of "$output")" </dev/null)
                echo "$1" >>"$work/$k.floor.ms"
            fi
        done <"$work/steps"
        round=$((round + 1))
    done
    k=0
    while IFS='|' read -r label input output ours theirs theirOutput; do
        k=$((k + 1))
        # A conversion whose output (ours or the peer's) is empty compared nothing.
        for made in "$output" "$theirOutput"; do
            [ -z "$made" ] || [ "$made" = /dev/null ] || [ "$(size_of "$made")" -gt 0 ] ||
                { echo "$label: $made is empty, so the step compares nothing" >&2; exit 1; }
        done
        a=$(median <"$work/$k.ours.ms"); b=$(median <"$work/$k.theirs.ms"); kb=$(median <"$work/$k.ours.kb")
        f=0; [ -f "$work/$k.floor.ms" ] && f=$(median <"$work/$k.floor.ms")
        ca=$(median <"$work/$k.ours.cpu"); cb=$(median <"$work/$k.theirs.cpu")
        bytes=$(( $(size_of "$input") + $(size_of "$output") ))
        awk -v l="$label" -v a="$a" -v b="$b" -v kb="$kb" -v bytes="$bytes" -v ca="$ca" -v cb="$cb" -v f="$f" -v proctime="$proctime" 'BEGIN {
            if (b == 0) b = 1
            # Without bench_proctime, time(1) counts processor time in hundredths
            # of a second: too coarse below 0.1 s.
            cpu = (cb >= 100000 || proctime) && cb > 0 ? sprintf("%6.2f", ca / cb) : "     -"
            floor = f > 0 ? sprintf("%6.2f", f / b) : "     -"
            printf "%-24s %9.1f ms %9.1f ms %6.2f %8.1f MB %6.2f %s %s\n", l, a / 1000, b / 1000, a / b,
                kb / 1024, kb * 1024 / (bytes ? bytes : 1), cpu, floor }'
    done <"$work/steps"
}

"$tzxgen" "$work/large.tzx" 7300 7000          # about 54 MB, 21,900 blocks
"$tapegen" tap "$work/large.tap" 12000 3500    # 24,000 records, about 42 MB
"$tapegen" csw "$work/large.csw" 6000000       # 6 million pulses, Z-RLE
"$tapegen" sna128 "$work/large.sna"            # a 128K snapshot
"$cli" convert "$work/large.tap" "$work/large.pzx" >/dev/null
tapeconv "$work/large.tap" "$work/plain.tzx" >/dev/null 2>&1  # standard speed blocks only
snapconv "$work/large.sna" "$work/large.z80" >/dev/null 2>&1
# snapconv takes a 128K SNA for a Pentagon's; make the Z80 a Spectrum 128K's.
printf '\004' | dd of="$work/large.z80" bs=1 seek=34 conv=notrunc 2>/dev/null
for f in large.tzx plain.tzx large.tap large.pzx large.csw large.z80; do
    printf '%-10s %10d bytes\n' "$f" "$(size_of "$work/$f")"
done

# large.tzx has its blocks in groups, which we keep as META BLOCKs (so its
# list is shorter than tzxlist's; a TAP file gets their blocks' data);
# plain.tzx, tapeconv's TZX of large.tap, has none.
# tapeconv cannot write CSW or PZX, and stops on a CSW file written from a CSW
# file, so recordings and PZX tapes are compared through TZX output; it writes
# a PZX tape's blocks to TAP as nothing at all (an empty file), so PZX -> TAP
# is compared with its PZX -> TZX, the nearest conversion it does.
printf '%-24s %12s %12s %6s %11s %6s %6s %6s\n' "step (ours / peer)" "ours" "peer" "ratio" "our peak" "/io" "cpu" "floor"
w=$work
step "list TZX"   $w/large.tzx /dev/null   "$cli list $w/large.tzx"               "tzxlist $w/large.tzx"
step "list TAP"   $w/large.tap /dev/null   "$cli list $w/large.tap"               "tzxlist $w/large.tap"
step "TZX -> TAP (groups)" $w/large.tzx $w/o1.tap "$cli convert $w/large.tzx $w/o1.tap --force" "tapeconv $w/large.tzx $w/p1.tap" $w/p1.tap
step "TZX -> TAP" $w/plain.tzx $w/o11.tap  "$cli convert $w/plain.tzx $w/o11.tap" "tapeconv $w/plain.tzx $w/p11.tap" $w/p11.tap
step "list TZX (plain)" $w/plain.tzx /dev/null "$cli list $w/plain.tzx"          "tzxlist $w/plain.tzx"
step "TAP -> TZX" $w/large.tap $w/o2.tzx   "$cli convert $w/large.tap $w/o2.tzx"  "tapeconv $w/large.tap $w/p2.tzx" $w/p2.tzx
step "TZX -> TZX" $w/large.tzx $w/o3.tzx   "$cli convert $w/large.tzx $w/o3.tzx"  "tapeconv $w/large.tzx $w/p3.tzx" $w/p3.tzx
step "PZX -> TZX" $w/large.pzx $w/o4.tzx   "$cli convert $w/large.pzx $w/o4.tzx"  "tapeconv $w/large.pzx $w/p4.tzx" $w/p4.tzx
step "PZX -> TAP / ->TZX" $w/large.pzx $w/o5.tap "$cli convert $w/large.pzx $w/o5.tap --force" "tapeconv $w/large.pzx $w/p5.tzx" $w/p5.tzx
step "CSW -> TZX" $w/large.csw $w/o6.tzx   "$cli convert $w/large.csw $w/o6.tzx --force"  "tapeconv $w/large.csw $w/p6.tzx" $w/p6.tzx
step "CSW -> CSW / ->TZX" $w/large.csw $w/o7.csw "$cli convert $w/large.csw $w/o7.csw" "tapeconv $w/large.csw $w/p7.tzx" $w/p7.tzx
step "Z80 -> SNA" $w/large.z80 $w/o8.sna   "$cli convert $w/large.z80 $w/o8.sna"  "snapconv $w/large.z80 $w/p8.sna" $w/p8.sna
step "SNA -> SNA" $w/large.sna $w/o9.sna   "$cli convert $w/large.sna $w/o9.sna"  "snapconv $w/large.sna $w/p9.sna" $w/p9.sna
run_steps
