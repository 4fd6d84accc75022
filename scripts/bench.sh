#!/bin/sh
# Runs every benchmark: the Google Benchmark programs built from bench/*.cpp and the scripts
# bench/*.sh. Usage: scripts/bench.sh BUILD_DIR
set -e
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
for src in "$top"/bench/*.cpp; do
    [ -e "$src" ] || continue
    name=$(basename "$src" .cpp)
    # Helper programs of the scripts (e.g. reference implementations) are not benchmarks.
    grep -q "BENCHMARK" "$src" || continue
    echo "== $name"
    "$build/$name"
done
for script in "$top"/bench/*.sh; do
    [ -e "$script" ] || continue
    echo "== $(basename "$script")"
    "$script" "$build"
done
