#!/bin/sh
# Runs every benchmark: the Google Benchmark programs built from bench/*.cpp and the scripts
# bench/*.sh, each to its end even when an earlier one failed. Prints how long each took;
# exits 1 when any of them failed (a script fails when a figure exceeded its limit).
# Usage: scripts/bench.sh BUILD_DIR
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
failed=""

# run NAME COMMAND...: runs one benchmark and notes whether it failed.
run() {
    name=$1
    shift
    echo "== $name"
    start=$(date +%s)
    if "$@"; then result=ok; else result=FAILED; failed="$failed $name"; fi
    echo "== $name: $result, $(($(date +%s) - start)) s"
}

for src in "$top"/bench/*.cpp; do
    [ -e "$src" ] || continue
    name=$(basename "$src" .cpp)
    # Helper programs of the scripts (e.g. reference implementations) are not benchmarks.
    grep -q "BENCHMARK" "$src" || continue
    run "$name" "$build/$name"
done
for script in "$top"/bench/*.sh; do
    [ -e "$script" ] || continue
    run "$(basename "$script")" "$script" "$build"
done
if [ -n "$failed" ]; then
    echo "bench: failed:$failed"
    exit 1
fi
