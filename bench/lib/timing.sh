# Shared by the benchmark scripts (sourced, not run): the scratch directory, node databases,
# timed runs, ratios and limits. The script calls bench_start before using the others.

# bench_start NAME BUILD_DIR PROGRAM...: sets `build` to BUILD_DIR as an absolute path and ends
# the script when one of the programs (or run_measured, which run_timed needs) is missing there;
# makes the scratch directory `work` (removed when the script ends) and sets `failed=0`.
bench_start() {
    bench_name=$1
    build=$(cd "$2" && pwd)
    shift 2
    for prog in run_measured "$@"; do
        [ -x "$build/$prog" ] || { echo "$bench_name: $build/$prog is missing" >&2; exit 1; }
    done
    work=$(mktemp -d "${TMPDIR:-/tmp}/$bench_name.XXXXXX")
    trap 'rm -rf "$work"' EXIT INT TERM
    failed=0
}

# run_timed DIR PROGRAM ARGS...: runs the program in DIR with its output discarded; sets
# `seconds` (wall clock), `cpu_seconds` (user and system time, as `user_seconds` and
# `sys_seconds` apart) and `peak_kib` (maximum resident set of the process), measured by
# bench/run_measured.cpp.
run_timed() {
    dir=$1
    shift
    sync
    if ! (cd "$dir" && "$build/run_measured" "$work/measured" "$@" >/dev/null 2>"$work/stderr"); then
        echo "$(basename "$0"): $* failed in $dir" >&2
        cat "$work/stderr" >&2
        exit 1
    fi
    read -r seconds user_seconds sys_seconds peak_kib <"$work/measured"
    cpu_seconds=$(awk -v u="$user_seconds" -v s="$sys_seconds" 'BEGIN { printf "%.6f", u + s }')
}

# build_databases DIR: the databases of the node described by DIR/node.toml. The generated
# data is then written out (sync), so that its write-back does not fall into a timed run.
build_databases() {
    "$build/fendocfg" build "$1/node.toml" -C "$1" >/dev/null
    sync
}

per_second() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.0f", (s > 0 ? n / s : 0) }'; }

# median V...: the middle value (the lower of the two middle ones for an even count).
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# limit NAME VALUE MAX: prints whether VALUE stays within MAX and remembers a failure.
limit() {
    if awk -v v="$2" -v m="$3" 'BEGIN { exit !(v <= m) }'; then
        echo "  $1: $2 (limit $3) ok"
    else
        echo "  $1: $2 (limit $3) EXCEEDED"
        failed=1
    fi
}
