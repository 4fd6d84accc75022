# Shared by the toss benchmark scripts (sourced, not run): generated nodes and the check that
# a run tossed them. The script sources timing.sh and calls bench_start before using these.

# generate_node DIR AREAS TICS FIRST [DUPES]: generated data (see bench/toss_generate.cpp).
generate_node() { "$build/toss_generate" "$@"; }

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
