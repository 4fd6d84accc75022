#!/bin/sh
# Toss benchmark: whole runs of fendo on generated nodes, against a reference program that
# does only the unavoidable file work of each TIC (bench/toss_reference.cpp), side by side in
# one run. Every area has a crash downlink, so each TIC is also forwarded: one TIC written,
# two flow-file lines. The figure compared is CPU time (user + system); wall time is printed
# beside it.
#
#   1. 10,000 TICs (files of 1 to 64 KiB) into 1,000 areas, then 20,000 more into the same
#      areas; fendo as it runs here and fendo made to see an old kernel (release 6.1, by
#      bench/old_kernel_uname.c preloaded), which takes the directory listings onto the path
#      such a kernel needs. Limits, for each of the two: CPU time at most 1.3 times the
#      reference's at 10,000 and at 20,000 TICs; the 20,000 at most 2.2 times the CPU time of
#      the 10,000 (2 = linear); peak memory of the 20,000 at most 1.3 times that of the 10,000.
#   2. The same into one area, whose directory ends up holding 30,000 files; the same limits.
#   3. The system calls of a toss of 2,000 TICs into 1,000 areas (strace -c -f), fendo (on
#      both paths) and the reference: calls per TIC, the most made ones, and how many of them
#      the same run makes with no TIC. Limit: fendo at most 26 calls per TIC.
#   4. 1,000 TICs into one area whose dupe file holds 100,000 entries, against the same toss
#      with no dupe entries. Limit: at most twice the CPU time.
# Cases 1, 2 and 4 run TOSS_ROUNDS rounds (default 3) on fresh data, the programs taking turns
# at going first; the limits hold for the medians of the rounds' ratios. TOSS_TICS
# (default 10000) sets their first number of TICs, for a short trial of the script.
#
# Usage: bench/toss_bench.sh BUILD_DIR   (needs fendo, fendocfg, toss_generate, toss_reference
# and libold_kernel_uname.so there; strace)
# Prints every figure, then exits 1 when a limit was exceeded.
set -e

. "$(dirname "$0")/lib/timing.sh"
bench_start toss_bench "${1:-build}" fendo fendocfg toss_generate toss_reference
. "$(dirname "$0")/lib/toss_node.sh"

old_kernel=$build/libold_kernel_uname.so
[ -f "$old_kernel" ] || { echo "toss_bench: $old_kernel is missing" >&2; exit 1; }
command -v strace >/dev/null || { echo "toss_bench: strace is missing" >&2; exit 1; }
seen=$(env LD_PRELOAD="$old_kernel" uname -r)
[ "$seen" = 6.1.0 ] || { echo "toss_bench: preloaded, uname reports $seen, not 6.1.0" >&2; exit 1; }
started=$(date +%s)

# The three programs of cases 1 and 2, each with a node of its own: fendo, fendo seeing an old
# kernel ("old") and the reference.
programs="fendo old ref"
name_of() {
    case $1 in
        fendo) echo "fendo" ;;
        old) echo "fendo, old kernel" ;;
        ref) echo "reference" ;;
    esac
}

# toss WHO: runs program WHO on its node, timed.
toss() {
    case $1 in
        fendo) run_timed "$work/fendo" "$build/fendo" ;;
        old) run_timed "$work/old" env LD_PRELOAD="$old_kernel" "$build/fendo" ;;
        ref) run_timed "$work/ref" "$build/toss_reference" "$work/ref" ;;
    esac
}

# toss_case LABEL AREAS: ROUNDS rounds of N1 TICs, then N2 = 2 * N1 more, into AREAS areas, for
# the three programs on nodes of their own, taking turns at going first. Prints each round and
# the medians of the ratios, and checks them against the limits.
toss_case() {
    label=$1 areas=$2
    echo "toss: $n1 then $n2 more TICs into $label, $rounds rounds; CPU s (wall s)"
    for who in fendo old; do
        eval "${who}_vs1='' ${who}_vs2='' ${who}_growth='' ${who}_memory=''"
        eval "${who}_wall_vs1='' ${who}_wall_vs2=''"
    done
    ref_growth=""
    round=1
    while [ "$round" -le "$rounds" ]; do
        for who in $programs; do
            rm -rf "${work:?}/$who"
            new_node "$work/$who" "$areas" "$n1" 0
        done
        case $((round % 3)) in
            1) order="fendo old ref" ;;
            2) order="old ref fendo" ;;
            0) order="ref fendo old" ;;
        esac
        for n in 1 2; do
            if [ "$n" -eq 2 ]; then
                for who in $programs; do
                    generate_node "$work/$who" "$areas" "$n2" "$n1"
                done
            fi
            for who in $order; do
                toss "$who"
                eval "${who}_cpu$n=\$cpu_seconds ${who}_wall$n=\$seconds ${who}_kib$n=\$peak_kib"
            done
            for who in $programs; do
                check_tossed "$work/$who" $((n == 1 ? n1 : n1 + n2))
            done
            check_same_work "$work/fendo" "$work/ref"
            check_same_work "$work/old" "$work/ref"
        done
        echo "  round $round, $(name_of "${order%% *}") first:"
        for who in $programs; do
            eval "c1=\$${who}_cpu1 c2=\$${who}_cpu2 w1=\$${who}_wall1"
            eval "w2=\$${who}_wall2 k1=\$${who}_kib1 k2=\$${who}_kib2"
            printf "    %-18s %7.3f (%7.3f) + %7.3f (%7.3f) s, %7d + %7d KiB peak\n" \
                "$(name_of "$who")" "$c1" "$w1" "$c2" "$w2" "$k1" "$k2"
        done
        for who in fendo old; do
            eval "c1=\$${who}_cpu1 c2=\$${who}_cpu2 w1=\$${who}_wall1"
            eval "w2=\$${who}_wall2 k1=\$${who}_kib1 k2=\$${who}_kib2"
            eval "${who}_vs1=\"\$${who}_vs1 $(ratio "$c1" "$ref_cpu1")\""
            eval "${who}_vs2=\"\$${who}_vs2 $(ratio "$c2" "$ref_cpu2")\""
            eval "${who}_wall_vs1=\"\$${who}_wall_vs1 $(ratio "$w1" "$ref_wall1")\""
            eval "${who}_wall_vs2=\"\$${who}_wall_vs2 $(ratio "$w2" "$ref_wall2")\""
            eval "${who}_growth=\"\$${who}_growth $(ratio "$c2" "$c1")\""
            eval "${who}_memory=\"\$${who}_memory $(ratio "$k2" "$k1")\""
        done
        ref_growth="$ref_growth $(ratio "$ref_cpu2" "$ref_cpu1")"
        round=$((round + 1))
    done
    echo "  reference CPU $n2 / $n1: $(median $ref_growth) (median of$ref_growth)"
    for who in fendo old; do
        name=$(name_of "$who")
        eval "vs1=\$${who}_vs1 vs2=\$${who}_vs2 growth=\$${who}_growth memory=\$${who}_memory"
        eval "wall_vs1=\$${who}_wall_vs1 wall_vs2=\$${who}_wall_vs2"
        echo "  $name, wall / reference's (medians): $(median $wall_vs1) at $n1 TICs," \
            "$(median $wall_vs2) at $n2"
        limit "$name CPU / reference's, $n1 TICs (median of$vs1)" "$(median $vs1)" 1.3
        limit "$name CPU / reference's, $n2 TICs (median of$vs2)" "$(median $vs2)" 1.3
        limit "$name CPU $n2 / $n1 (median of$growth)" "$(median $growth)" 2.2
        limit "$name peak memory $n2 / $n1 (median of$memory)" "$(median $memory)" 1.3
    done
    rm -rf "${work:?}/fendo" "${work:?}/old" "${work:?}/ref"
}

# traced WHO: counts the system calls of program WHO on its node (strace -c -f, sorted by
# calls) into $work/WHO.calls.
traced() {
    case $1 in
        fendo) set -- fendo "$build/fendo" ;;
        old) set -- old -E LD_PRELOAD="$old_kernel" "$build/fendo" ;;
        ref) set -- ref "$build/toss_reference" "$work/ref" ;;
    esac
    who=$1
    shift
    if ! (cd "$work/$who" && strace -c -f -S calls -o "$work/$who.calls" "$@" >/dev/null \
        2>"$work/stderr"); then
        echo "toss_bench: $* failed under strace in $work/$who" >&2
        cat "$work/stderr" >&2
        exit 1
    fi
}

# total_calls FILE: the calls counted in an strace -c summary.
total_calls() { awk '$NF == "total" { print $4 }' "$1"; }

# syscall_case: case 3.
syscall_case() {
    tics=2000
    echo "toss: system calls of $tics TICs into 1,000 areas (strace -c -f)"
    for who in $programs; do
        rm -rf "${work:?}/$who"
        new_node "$work/$who" 1000 "$tics" 0
        traced "$who"
        check_tossed "$work/$who" "$tics"
        cp "$work/$who.calls" "$work/$who.toss"
        traced "$who"  # the same node with the inbound empty: the calls of a run itself
    done
    check_same_work "$work/fendo" "$work/ref"
    check_same_work "$work/old" "$work/ref"
    for who in $programs; do
        all=$(total_calls "$work/$who.toss")
        empty=$(total_calls "$work/$who.calls")
        echo "  $(name_of "$who"): $all calls, $(ratio "$all" "$tics") per TIC;" \
            "$empty of them (a run with no TIC) outside the TICs, $(ratio "$((all - empty))" "$tics") per TIC above that"
        awk -v n="$tics" '$NF != "total" && $4 ~ /^[0-9]+$/ && shown < 10 {
                printf "    %-16s %7d %6.2f per TIC\n", $NF, $4, $4 / n; shown++ }' \
            "$work/$who.toss"
    done
    for who in fendo old; do
        limit "$(name_of "$who") system calls per TIC" \
            "$(ratio "$(total_calls "$work/$who.toss")" "$tics")" 26
    done
    rm -rf "${work:?}/fendo" "${work:?}/old" "${work:?}/ref"
}

# dupe_case: case 4, in ROUNDS rounds on fresh data, the two taking turns at going first.
dupe_case() {
    echo "toss: 1,000 TICs into an area with 0 and with 100,000 dupe entries, $rounds rounds;" \
        "CPU s (wall s)"
    vs="" round=1
    while [ "$round" -le "$rounds" ]; do
        rm -rf "${work:?}/nodupes" "${work:?}/dupes"
        new_node "$work/nodupes" 1 1000 0 0
        new_node "$work/dupes" 1 1000 0 100000
        if [ $((round % 2)) -eq 1 ]; then order="nodupes dupes"; else order="dupes nodupes"; fi
        for node in $order; do
            run_timed "$work/$node" "$build/fendo"
            eval "${node}_cpu=\$cpu_seconds ${node}_wall=\$seconds ${node}_kib=\$peak_kib"
            check_tossed "$work/$node" 1000
        done
        printf "  round %d: empty dupe file %6.3f (%6.3f) s, %6d KiB peak;" "$round" \
            "$nodupes_cpu" "$nodupes_wall" "$nodupes_kib"
        printf " 100,000 entries %6.3f (%6.3f) s, %6d KiB peak\n" "$dupes_cpu" "$dupes_wall" \
            "$dupes_kib"
        vs="$vs $(ratio "$dupes_cpu" "$nodupes_cpu")"
        round=$((round + 1))
    done
    limit "CPU, 100,000 entries / empty (median of$vs)" "$(median $vs)" 2.0
    rm -rf "${work:?}/nodupes" "${work:?}/dupes"
}

rounds=${TOSS_ROUNDS:-3}
n1=${TOSS_TICS:-10000}
n2=$((2 * n1))
toss_case "1,000 areas" 1000
toss_case "one area" 1
syscall_case
dupe_case

echo "toss_bench: $(($(date +%s) - started)) s in all"
exit $failed
