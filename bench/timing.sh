# Sourced by the peer comparison scripts: wall-clock timing of commands.
# Needs $runs, the number of runs to take the best of.

now() { date +%s%N; }

# best_ms COMMAND...: the shortest wall time of $runs runs, in milliseconds.
best_ms() {
    best=
    i=0
    while [ "$i" -lt "$runs" ]; do
        start=$(now)
        "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
        elapsed=$(( ($(now) - start) / 1000000 ))
        if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
        i=$((i + 1))
    done
    echo "$best"
}
