# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the peer comparison scripts: wall-clock timing and peak memory of
# whole processes. The sourcing script sets build (its build folder) and work.

now() { date +%s%N; }

# run_ms COMMAND...: runs it once and prints "microseconds peak-kilobytes
# cpu-microseconds" (the wall time; the peak resident memory; user plus
# system time, which waiting for the disk or for a processor busy with other
# work leaves out). bench_proctime reads the clock right around the command;
# without it, date and /usr/bin/time add a few milliseconds to every run.
run_ms() {
    # Whatever earlier runs left unwritten goes to the disk first, outside the
    # timing: a run that syncs its output would otherwise wait for the
    # other program's unsynced files as well as its own.
    sync
    if [ -x "$build/bench/bench_proctime" ]; then
        "$build/bench/bench_proctime" "$@" || { echo "failed: $*" >&2; exit 1; }
        return
    fi
    start=$(now)
    /usr/bin/time -f '%M %U %S' -o "$work/.peak" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    elapsed=$(( ($(now) - start) / 1000 ))
    tail -n 1 "$work/.peak" | awk -v e="$elapsed" '{ printf "%d %d %d\n", e, $1, ($2 + $3) * 1000000 }'
}

# median: the median of the numbers on standard input.
median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
