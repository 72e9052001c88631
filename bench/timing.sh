# Sourced by the peer comparison script: wall-clock timing and peak memory of
# whole processes.

now() { date +%s%N; }

# run_ms COMMAND...: runs it once under /usr/bin/time and prints
# "milliseconds peak-kilobytes".
run_ms() {
    start=$(now)
    /usr/bin/time -f '%M' -o "$work/.peak" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    elapsed=$(( ($(now) - start) / 1000 ))
    echo "$elapsed $(tail -n 1 "$work/.peak")"
}

# median: the median of the numbers on standard input.
median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
