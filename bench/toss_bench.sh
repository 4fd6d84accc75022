#!/bin/sh
# Toss benchmark: whole runs of fendo on generated nodes, against a reference program that
# does only the unavoidable file work of each TIC (bench/toss_reference.cpp). Every area has a
# crash downlink, so each TIC is also forwarded: one TIC written, two flow-file lines.
#
#   1. 10,000 TICs (files of 1 to 64 KiB) into 1,000 areas, then 20,000 more into the same
#      areas: TICs per second, peak memory, and the ratio of the two times (2 = linear).
#      Limit: fendo takes at most 1.5 times as long as the reference.
#   2. 1,000 TICs into one area whose dupe file holds 100,000 entries, against the same toss
#      with no dupe entries. Limit: at most twice as long.
#
# Usage: bench/toss_bench.sh BUILD_DIR   (needs fendo, fendocfg, toss_generate, toss_reference)
# Prints every figure, then exits 1 when a limit was exceeded.
set -e
build=$(cd "${1:-build}" && pwd)
for prog in fendo fendocfg toss_generate toss_reference; do
    [ -x "$build/$prog" ] || { echo "toss_bench: $build/$prog is missing" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/toss-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
failed=0

now_ns() { date +%s%N; }

# run_timed DIR PROGRAM ARGS...: runs the program in DIR with its output discarded; sets
# `seconds` (wall clock) and `peak_kib` (maximum resident set of the process).
run_timed() {
    dir=$1
    shift
    sync
    start=$(now_ns)
    if ! (cd "$dir" && /usr/bin/time -f "%M" -o "$work/rss" "$@" >/dev/null 2>"$work/stderr"); then
        echo "toss_bench: $* failed in $dir" >&2
        cat "$work/stderr" >&2
        exit 1
    fi
    end=$(now_ns)
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    peak_kib=$(tail -n 1 "$work/rss")
}

# check_tossed DIR COUNT: every TIC was tossed (empty inbound), the areas hold COUNT files,
# and COUNT files went to the downlinks: COUNT TICs written, a file line and a "^" TIC line
# for each in the crash flow files.
check_tossed() {
    left=$(find "$1/inbound" -type f | wc -l)
    placed=$(find "$1/areas" -type f ! -name FILES.BBS | wc -l)
    if [ "$left" -ne 0 ] || [ "$placed" -ne "$2" ]; then
        echo "toss_bench: $1: $left files left in the inbound, $placed placed (want $2)" >&2
        exit 1
    fi
    tics=$(find "$1/tic_out" -type f | wc -l)
    files=$(find "$1/outbound" -name '*.clo' -exec cat {} + | grep -vc '^\^' || true)
    kills=$(find "$1/outbound" -name '*.clo' -exec cat {} + | grep -c '^\^' || true)
    if [ "$tics" -ne "$2" ] || [ "$files" -ne "$2" ] || [ "$kills" -ne "$2" ]; then
        echo "toss_bench: $1: $tics TICs, $files file and $kills TIC lines sent (want $2)" >&2
        exit 1
    fi
}

# new_node DIR AREAS TICS FIRST [DUPES]: generated data plus its databases.
new_node() {
    "$build/toss_generate" "$@"
    "$build/fendocfg" build "$1/node.toml" -C "$1" >/dev/null
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
per_second() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.0f", (s > 0 ? n / s : 0) }'; }

# limit NAME VALUE MAX: prints whether VALUE stays within MAX and remembers a failure.
limit() {
    if awk -v v="$2" -v m="$3" 'BEGIN { exit !(v <= m) }'; then
        echo "  $1: $2 (limit $3) ok"
    else
        echo "  $1: $2 (limit $3) EXCEEDED"
        failed=1
    fi
}

report() {  # LABEL TICS SECONDS PEAK_KIB
    printf "  %-28s %6d TICs %8.3f s %8s TICs/s %8d KiB peak\n" "$1" "$2" "$3" \
        "$(per_second "$2" "$3")" "$4"
}

echo "toss: 10,000 then 20,000 TICs into 1,000 areas"
new_node "$work/fendo" 1000 10000 0
new_node "$work/ref" 1000 10000 0
run_timed "$work/fendo" "$build/fendo"
f1=$seconds; f1_kib=$peak_kib
check_tossed "$work/fendo" 10000
run_timed "$work/ref" "$build/toss_reference" "$work/ref"
r1=$seconds; r1_kib=$peak_kib
check_tossed "$work/ref" 10000

"$build/toss_generate" "$work/fendo" 1000 20000 10000
"$build/toss_generate" "$work/ref" 1000 20000 10000
run_timed "$work/fendo" "$build/fendo"
f2=$seconds; f2_kib=$peak_kib
check_tossed "$work/fendo" 30000
run_timed "$work/ref" "$build/toss_reference" "$work/ref"
r2=$seconds; r2_kib=$peak_kib
check_tossed "$work/ref" 30000

report "fendo, 10,000 TICs" 10000 "$f1" "$f1_kib"
report "fendo, 20,000 more TICs" 20000 "$f2" "$f2_kib"
report "reference, 10,000 TICs" 10000 "$r1" "$r1_kib"
report "reference, 20,000 more TICs" 20000 "$r2" "$r2_kib"
echo "  time ratio 20,000 / 10,000: fendo $(ratio "$f2" "$f1"), reference $(ratio "$r2" "$r1")"
limit "fendo / reference, 10,000 TICs" "$(ratio "$f1" "$r1")" 1.5
limit "fendo / reference, 20,000 TICs" "$(ratio "$f2" "$r2")" 1.5
rm -rf "$work/fendo" "$work/ref"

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
