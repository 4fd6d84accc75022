#!/bin/sh
# Toss benchmark: whole runs of fendo on generated nodes, against a reference program that
# does only the unavoidable file work of each TIC (bench/toss_reference.cpp), side by side in
# one run. Every area has a crash downlink, so each TIC is also forwarded: one TIC written,
# two flow-file lines.
#
#   1. 10,000 TICs (files of 1 to 64 KiB) into 1,000 areas, then 20,000 more into the same
#      areas. Limits: fendo takes at most 1.25 times as long as the reference; the 20,000 at
#      most 2.2 times as long as the 10,000 (2 = linear); peak memory at most 1.5 times.
#   2. The same into one area, whose directory ends up holding 30,000 files. Limits: at most
#      1.5 times the reference, 2.2 and 1.5 as in 1.
#   3. 1,000 TICs into one area whose dupe file holds 100,000 entries, against the same toss
#      with no dupe entries. Limit: at most twice as long.
# Cases 1 and 2 run TOSS_ROUNDS rounds (default 5) on fresh data, fendo and the reference
# taking turns at going first; the limits hold for the medians of the rounds' ratios.
#
# Usage: bench/toss_bench.sh BUILD_DIR   (needs fendo, fendocfg, toss_generate, toss_reference)
# Prints every figure, then exits 1 when a limit was exceeded.
set -e

. "$(dirname "$0")/lib/timing.sh"
bench_start toss_bench "${1:-build}" fendo fendocfg toss_generate toss_reference
. "$(dirname "$0")/lib/toss_node.sh"

report() {  # LABEL TICS SECONDS PEAK_KIB
    printf "  %-28s %6d TICs %8.3f s %8s TICs/s %8d KiB peak\n" "$1" "$2" "$3" \
        "$(per_second "$2" "$3")" "$4"
}


# toss_case LABEL AREAS LIMIT: ROUNDS rounds of 10,000 TICs, then 20,000 more, into AREAS areas,
# for fendo and the reference on nodes of their own, taking turns at going first. Prints each
# round and the medians of the ratios, and checks them: fendo / reference at most LIMIT,
# 20,000 / 10,000 at most 2.2 (linear is 2), and fendo's peak memory in the 20,000 run at most
# 1.5 times that of the 10,000 run.
toss_case() {
    label=$1 areas=$2 most=$3
    echo "toss: 10,000 then 20,000 more TICs into $label, $rounds rounds"
    vs1="" vs2="" growth="" ref_growth="" memory=""
    round=1
    while [ "$round" -le "$rounds" ]; do
        for who in fendo ref; do
            rm -rf "${work:?}/$who"
            new_node "$work/$who" "$areas" 10000 0
        done
        if [ $((round % 2)) -eq 1 ]; then order="fendo ref"; else order="ref fendo"; fi
        for n in 10000 20000; do
            if [ "$n" -eq 20000 ]; then
                "$build/toss_generate" "$work/fendo" "$areas" 20000 10000
                "$build/toss_generate" "$work/ref" "$areas" 20000 10000
            fi
            for who in $order; do
                if [ "$who" = fendo ]; then
                    run_timed "$work/fendo" "$build/fendo"
                    eval "f$n=\$seconds; f${n}_kib=\$peak_kib"
                else
                    run_timed "$work/ref" "$build/toss_reference" "$work/ref"
                    eval "r$n=\$seconds"
                fi
            done
            check_tossed "$work/fendo" $((n == 10000 ? 10000 : 30000))
            check_tossed "$work/ref" $((n == 10000 ? 10000 : 30000))
        done
        printf "  round %d: fendo %7.3f s + %7.3f s (%6d + %6d KiB peak), reference %7.3f s + %7.3f s\n" \
            "$round" "$f10000" "$f20000" "$f10000_kib" "$f20000_kib" "$r10000" "$r20000"
        vs1="$vs1 $(ratio "$f10000" "$r10000")"
        vs2="$vs2 $(ratio "$f20000" "$r20000")"
        growth="$growth $(ratio "$f20000" "$f10000")"
        ref_growth="$ref_growth $(ratio "$r20000" "$r10000")"
        memory="$memory $(ratio "$f20000_kib" "$f10000_kib")"
        round=$((round + 1))
    done
    echo "  fendo: $(per_second 10000 "$f10000") TICs/s in the last round of 10,000"
    echo "  reference, 20,000 / 10,000 (median):$(printf ' %s' "$(median $ref_growth)")"
    limit "fendo / reference, 10,000 TICs (median of$vs1)" "$(median $vs1)" "$most"
    limit "fendo / reference, 20,000 TICs (median of$vs2)" "$(median $vs2)" "$most"
    limit "fendo 20,000 / 10,000 (median of$growth)" "$(median $growth)" 2.2
    limit "fendo peak memory 20,000 / 10,000 (median of$memory)" "$(median $memory)" 1.5
    rm -rf "${work:?}/fendo" "${work:?}/ref"
}

rounds=${TOSS_ROUNDS:-5}
toss_case "1,000 areas" 1000 1.25
toss_case "one area" 1 1.5

echo "toss: 1,000 TICs into an area with 0 and with 100,000 dupe entries"
new_node "$work/nodupes" 1 1000 0 0
new_node "$work/dupes" 1 1000 0 100000
run_timed "$work/nodupes" "$build/fendo"
d0=$seconds; d0_kib=$peak_kib
check_tossed "$work/nodupes" 1000
run_timed "$work/dupes" "$build/fendo"
d1=$seconds; d1_kib=$peak_kib
check_tossed "$work/dupes" 1000
report "fendo, empty dupe file" 1000 "$d0" "$d0_kib"
report "fendo, 100,000 dupe entries" 1000 "$d1" "$d1_kib"
limit "100,000 entries / empty" "$(ratio "$d1" "$d0")" 2.0

exit $failed
