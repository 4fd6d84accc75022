#!/bin/sh
# file_crc against dd on a file in the page cache (1 GiB by default), spinner and screen
# included: with standard output a pipe (transcript) and a terminal (script(1) gives a pty),
# and on two cores only (taskset) as on a small machine.
# Usage: bench/file_crc_bench.sh BUILD_DIR [SIZE_MIB]
set -e
build=${1:-build}
mib=${2:-1024}
runs=5
driver="$build/file_crc_bench"
[ -x "$driver" ] || { echo "missing $driver (build the target file_crc_bench)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM
file="$tmp/big.bin"

# A random 1 MiB block doubled up to the size: quick to make, and no long runs of equal bytes.
head -c 1048576 /dev/urandom > "$file"
size=1
while [ $((size * 2)) -le "$mib" ]; do
    cat "$file" "$file" > "$tmp/next" && mv "$tmp/next" "$file"
    size=$((size * 2))
done
if [ "$size" -lt "$mib" ]; then
    head -c $(((mib - size) * 1048576)) "$file" > "$tmp/rest"
    cat "$tmp/rest" >> "$file"
    rm "$tmp/rest"
fi
cat "$file" > /dev/null
cat "$file" > /dev/null

now() { date +%s%N; }

# Best of the runs of dd, in seconds; arguments: a command prefix (e.g. taskset) or none.
best_dd() {
    : > "$tmp/dd.times"
    i=0
    while [ $i -lt $runs ]; do
        start=$(now)
        "$@" dd if="$file" of=/dev/null bs=1M 2>/dev/null
        end=$(now)
        echo "$start $end" | awk '{printf "%.4f\n", ($2 - $1) / 1e9}' >> "$tmp/dd.times"
        i=$((i + 1))
    done
    sort -n "$tmp/dd.times" | head -n 1
}

# One line of the table: label, dd seconds, driver output "seconds crc".
report() {
    echo "$3" | awk -v label="$1" -v dd="$2" \
        '{printf "%-34s %s s  dd %s s  ratio %.2f  crc %s\n", label, $1, dd, $1 / dd, $2}'
}

echo "file: $mib MiB in the page cache, best of $runs runs each"
dd_all=$(best_dd)
report "file_crc, output a pipe:" "$dd_all" "$("$driver" "$file" $runs 2>&1 >/dev/null | tail -n 1)"
TERM=xterm script -qec "'$driver' '$file' $runs 2>'$tmp/tty.out'" /dev/null < /dev/null > /dev/null
report "file_crc, output a terminal:" "$dd_all" "$(tail -n 1 "$tmp/tty.out")"
if command -v taskset > /dev/null && [ "$(nproc)" -ge 2 ]; then
    # As on a machine with two cores.
    dd_two=$(best_dd taskset -c 0,1)
    report "file_crc, two cores, a pipe:" "$dd_two" \
        "$(taskset -c 0,1 "$driver" "$file" $runs 2>&1 >/dev/null | tail -n 1)"
fi
