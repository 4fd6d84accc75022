#!/bin/sh
# Report benchmark: the toss of 10,000 TICs into 1,000 areas (the data of the toss benchmark)
# with one enabled report definition that takes every file, against the same toss without
# reports, side by side on nodes of their own. The report lists every file and splits into a
# message of its own about every 10 KiB, each in a packet of its own.
# Limits: with the report the run takes at most 1.1 times as long and its peak memory is at
# most 1.1 times that of the run without. REPORT_ROUNDS rounds (default 5) on fresh data, the
# two runs taking turns at going first; the limits hold for the medians of the rounds' ratios.
#
# Usage: bench/report_bench.sh BUILD_DIR   (needs fendo, fendocfg, toss_generate)
# Prints every figure, then exits 1 when a limit was exceeded.
set -e

. "$(dirname "$0")/lib/timing.sh"
bench_start report_bench "${1:-build}" fendo fendocfg toss_generate
. "$(dirname "$0")/lib/toss_node.sh"

areas=1000
tics=10000

# add_report DIR: a report template and the definition that takes every file of group A.
add_report() {
    cat >"$1/report.tpl" <<'EOF'
\header
New files at 2:280/1
\file
%NAME% %FILE_SIZE% %AREA%: %DESC%
\break
(continued in the next message)
\continuation
New files at 2:280/1, continued
\trailer
%TOTAL_SIZE% bytes in all
EOF
    cat >>"$1/node.toml" <<EOF
[[report]]
dest = "2:280/1"
orig = "2:280/1"
groups = "A"
template = "$1/report.tpl"
origin_text = "Benchmark node"
area_tag = "FILES.NEW"
subject = "New files"
to_name = "All"
enabled = true
EOF
}

# check_reported DIR COUNT: the packets in DIR's inbound list COUNT files. Sets `packets`.
check_reported() {
    packets=$(find "$1/inbound" -name '*.PKT' | wc -l)
    entries=$(find "$1/inbound" -name '*.PKT' -exec cat {} + | tr '\r' '\n' |
        grep -ac ' AREA[0-9]*: Benchmark file ' || true)
    if [ "$entries" -ne "$2" ]; then
        echo "report_bench: $1: $packets packets announce $entries files (want $2)" >&2
        exit 1
    fi
}

rounds=${REPORT_ROUNDS:-5}
echo "report: $tics TICs into $areas areas, with one report and without, $rounds rounds"
time_ratios="" cpu_ratios="" memory_ratios=""
round=1
while [ "$round" -le "$rounds" ]; do
    for who in plain report; do
        rm -rf "${work:?}/$who"
        generate_node "$work/$who" "$areas" "$tics" 0
    done
    add_report "$work/report"
    build_databases "$work/plain"
    build_databases "$work/report"
    if [ $((round % 2)) -eq 1 ]; then order="plain report"; else order="report plain"; fi
    for who in $order; do
        run_timed "$work/$who" "$build/fendo"
        eval "${who}_s=\$seconds; ${who}_cpu=\$cpu_seconds; ${who}_kib=\$peak_kib"
        check_tossed "$work/$who" "$tics"
    done
    check_reported "$work/report" "$tics"
    printf "  round %d: without %7.3f s (%6.3f s CPU, %6d KiB peak), with the report %7.3f s (%6.3f s CPU, %6d KiB peak, %d packets)\n" \
        "$round" "$plain_s" "$plain_cpu" "$plain_kib" "$report_s" "$report_cpu" "$report_kib" "$packets"
    time_ratios="$time_ratios $(ratio "$report_s" "$plain_s")"
    cpu_ratios="$cpu_ratios $(ratio "$report_cpu" "$plain_cpu")"
    memory_ratios="$memory_ratios $(ratio "$report_kib" "$plain_kib")"
    round=$((round + 1))
done
limit "with / without the report, time (median of$time_ratios)" "$(median $time_ratios)" 1.1
echo "  with / without the report, CPU time (median of$cpu_ratios): $(median $cpu_ratios)"
limit "with / without the report, peak memory (median of$memory_ratios)" \
    "$(median $memory_ratios)" 1.1

exit $failed
