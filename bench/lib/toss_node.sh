# Shared by the toss benchmark scripts (sourced, not run): generated nodes and the checks that
# a run tossed them and that two runs did the same work. The script sources timing.sh and calls bench_start before using these.

# generate_node DIR AREAS TICS FIRST [DUPES]: generated data (see bench/toss_generate.cpp),
# written out before anything is timed.
generate_node() {
    "$build/toss_generate" "$@"
    sync
}

# new_node DIR AREAS TICS FIRST [DUPES]: generated data plus its databases.
new_node() {
    generate_node "$@"
    build_databases "$1"
}

# check_tossed DIR COUNT: every TIC was tossed (nothing but report packets left in the
# inbound), the areas hold COUNT files, and COUNT files went to the downlinks: COUNT TICs
# written, a file line and a "^" TIC line for each in the crash flow files.
check_tossed() {
    left=$(find "$1/inbound" -type f ! -name '*.PKT' | wc -l)
    placed=$(find "$1/areas" -type f ! -name FILES.BBS | wc -l)
    if [ "$left" -ne 0 ] || [ "$placed" -ne "$2" ]; then
        echo "$(basename "$0"): $1: $left files left in the inbound, $placed placed (want $2)" >&2
        exit 1
    fi
    tics=$(find "$1/tic_out" -type f | wc -l)
    files=$(find "$1/outbound" -name '*.clo' -exec cat {} + | grep -vc '^\^' || true)
    kills=$(find "$1/outbound" -name '*.clo' -exec cat {} + | grep -c '^\^' || true)
    if [ "$tics" -ne "$2" ] || [ "$files" -ne "$2" ] || [ "$kills" -ne "$2" ]; then
        echo "$(basename "$0"): $1: $tics TICs, $files file and $kills TIC lines sent (want $2)" >&2
        exit 1
    fi
}

# tossed_work DIR: what a toss left in DIR, with DIR taken off the paths: the files placed in
# the areas, the names listed in each FILES.BBS in order, and each crash flow file's lines (a
# sent TIC as "^" alone, since each program names those its own way).
tossed_work() {
    (
        cd "$1"
        find areas -type f ! -name FILES.BBS | sort
        find areas -name FILES.BBS | sort | xargs -r awk '{ print FILENAME ": " $1 }'
        find outbound -name '*.clo' | sort | xargs -r awk -v top="$1/" '
            /^\^/ { print FILENAME ": ^"; next }
            { line = $0; if (index(line, top) == 1) line = substr(line, length(top) + 1)
              print FILENAME ": " line }'
    )
}

# check_same_work DIR OTHER: the tosses in DIR and OTHER (nodes generated alike) placed the
# same files, listed them alike and sent them to the same downlinks in the same order.
check_same_work() {
    tossed_work "$1" >"$work/work.a"
    tossed_work "$2" >"$work/work.b"
    if ! cmp -s "$work/work.a" "$work/work.b"; then
        echo "$(basename "$0"): the tosses in $1 and $2 differ:" >&2
        diff "$work/work.a" "$work/work.b" | head -n 10 >&2
        exit 1
    fi
}
