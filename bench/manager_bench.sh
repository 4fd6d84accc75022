#!/bin/sh
# Area-manager benchmark: whole runs of fendo answering requests to FenMan on generated nodes
# of 10,000 areas and 1,000 links (bench/manager_generate.cpp). Each request asks for three
# areas, one area it may not have, and %LIST (about 385 areas open to each link).
#
#   1,000 requests, then 2,000 on a fresh node. Limit: the 2,000 take at most 2.2 times as
#   long as the 1,000 (2 = linear). The peak memory of both runs is shown, and the time of a
#   run with /NOMGR on the same node (start-up and loading of the databases only).
# MGR_ROUNDS rounds (default 5) on fresh data; the limit holds for the median of the ratios.
#
# Usage: bench/manager_bench.sh BUILD_DIR   (needs fendo, fendocfg, manager_generate)
# Prints every figure, then exits 1 when the limit was exceeded.
set -e
. "$(dirname "$0")/lib/timing.sh"
bench_start manager_bench "${1:-build}" fendo fendocfg manager_generate

AREAS=10000
NODES=1000

# new_node DIR REQUESTS: generated data plus its databases.
new_node() {
    rm -rf "${1:?}"
    "$build/manager_generate" "$1" "$AREAS" "$NODES" "$2"
    build_databases "$1"
}

# check_answered DIR REQUESTS: every request was processed and deleted, and answered.
check_answered() {
    if ! grep -q "FENDO $2 messages processed" "$1/fendo.log"; then
        echo "manager_bench: $1: the log does not count $2 requests processed" >&2
        exit 1
    fi
    left=$(grep -l -a "^Bench Sysop" "$1"/netmail/* 2>/dev/null | wc -l)
    answers=$(grep -l -a "Results of Request" "$1"/netmail/* | wc -l)
    if [ "$left" -ne 0 ] || [ "$answers" -lt "$2" ]; then
        echo "manager_bench: $1: $left requests left, $answers answers (want 0 and $2)" >&2
        exit 1
    fi
}


rounds=${MGR_ROUNDS:-5}
echo "manager: 1,000 then 2,000 requests, $AREAS areas, $NODES links, $rounds rounds"
growth=""
round=1
while [ "$round" -le "$rounds" ]; do
    for n in 1000 2000; do
        new_node "$work/node" "$n"
        run_timed "$work/node" "$build/fendo" /NOMGR
        eval "s$n=\$seconds"
        run_timed "$work/node" "$build/fendo"
        eval "t$n=\$seconds; k$n=\$peak_kib"
        check_answered "$work/node" "$n"
        eval "m$n=\$(ls \"\$work/node/netmail\" | wc -l)"
    done
    printf "  round %d: 1,000 %7.3f s (%6d KiB peak, %5d messages), 2,000 %7.3f s (%6d KiB peak, %5d messages); /NOMGR %.3f s and %.3f s\n" \
        "$round" "$t1000" "$k1000" "$m1000" "$t2000" "$k2000" "$m2000" "$s1000" "$s2000"
    growth="$growth $(ratio "$t2000" "$t1000")"
    round=$((round + 1))
done
echo "  fendo: $(per_second 2000 "$t2000") requests/s in the last round of 2,000"
limit "2,000 / 1,000 requests (median of$growth)" "$(median $growth)" 2.2
exit $failed
