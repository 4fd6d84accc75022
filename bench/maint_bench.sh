#!/bin/sh
# Maintenance benchmark: whole runs of fendo /MAINT on generated nodes
# (bench/maint_generate.cpp): 100 areas whose dupe files hold 100,000 entries each (all kept,
# so every file is read and written back whole), and pass-through files in the holding
# directory against as many outgoing TICs, half of which name one of them.
#
#   1. 10,000 holding files and TICs, then 20,000 on a fresh node, with the dupe files.
#   2. The same without dupe files: the holding check alone.
#   Limit for both: the 20,000 take at most 2.2 times as long as the 10,000 (2 = linear).
# MAINT_ROUNDS rounds (default 5) on fresh data; the limits hold for the medians of the ratios.
#
# Usage: bench/maint_bench.sh BUILD_DIR   (needs fendo, fendocfg, maint_generate)
# Prints every figure, then exits 1 when a limit was exceeded.
set -e
. "$(dirname "$0")/lib/timing.sh"
bench_start maint_bench "${1:-build}" fendo fendocfg maint_generate

AREAS=100
ENTRIES=100000

# new_node DIR AREAS FILES: generated data plus its databases.
new_node() {
    rm -rf "${1:?}"
    "$build/maint_generate" "$1" "$2" "$ENTRIES" "$3"
    build_databases "$1"
}

# check_done DIR AREAS FILES: half of the holding files are left, every dupe file whole.
check_done() {
    left=$(ls "$1/holding_dir" | wc -l)
    lines=$(cat "$1"/dupe_dir/* 2>/dev/null | wc -l)
    if [ "$left" -ne $(($3 / 2)) ] || [ "$lines" -ne $(($2 * ENTRIES)) ]; then
        echo "maint_bench: $1: $left holding files left (want $(($3 / 2))), $lines dupe lines (want $(($2 * ENTRIES)))" >&2
        exit 1
    fi
}

rounds=${MAINT_ROUNDS:-5}
echo "maint: 10,000 then 20,000 holding files and TICs, with and without $AREAS dupe files of $ENTRIES entries, $rounds rounds"
full=""
alone=""
round=1
while [ "$round" -le "$rounds" ]; do
    for n in 10000 20000; do
        new_node "$work/node" "$AREAS" "$n"
        run_timed "$work/node" "$build/fendo" /MAINT
        eval "t$n=\$seconds; k$n=\$peak_kib"
        check_done "$work/node" "$AREAS" "$n"
        new_node "$work/node" 0 "$n"
        run_timed "$work/node" "$build/fendo" /MAINT
        eval "h$n=\$seconds; j$n=\$peak_kib"
        check_done "$work/node" 0 "$n"
    done
    printf "  round %d: with dupes 10,000 %7.3f s (%6d KiB peak), 20,000 %7.3f s (%6d KiB peak); holding alone 10,000 %7.3f s (%6d KiB), 20,000 %7.3f s (%6d KiB)\n" \
        "$round" "$t10000" "$k10000" "$t20000" "$k20000" "$h10000" "$j10000" "$h20000" "$j20000"
    full="$full $(ratio "$t20000" "$t10000")"
    alone="$alone $(ratio "$h20000" "$h10000")"
    round=$((round + 1))
done
echo "  fendo: $(per_second $((AREAS * ENTRIES)) "$t10000") dupe entries/s packed with 10,000 files in the last round"
limit "20,000 / 10,000 with dupe files (median of$full)" "$(median $full)" 2.2
limit "20,000 / 10,000 holding alone (median of$alone)" "$(median $alone)" 2.2
exit $failed
