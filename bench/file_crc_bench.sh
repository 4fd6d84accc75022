#!/bin/sh
# file_crc against dd on a file in the page cache (1 GiB by default), spinner and screen
# included: with standard output a pipe (transcript) and a terminal (script(1) gives a pty).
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

# dd: best of the runs, in seconds.
: > "$tmp/dd.times"
i=0
while [ $i -lt $runs ]; do
    start=$(now)
    dd if="$file" of=/dev/null bs=1M 2>/dev/null
    end=$(now)
    echo "$start $end" | awk '{printf "%.4f\n", ($2 - $1) / 1e9}' >> "$tmp/dd.times"
    i=$((i + 1))
done
best_dd=$(sort -n "$tmp/dd.times" | head -n 1)

pipe=$("$driver" "$file" $runs 2>&1 >/dev/null | tail -n 1)
tty=$(TERM=xterm script -qec "'$driver' '$file' $runs 2>'$tmp/tty.out'" /dev/null \
    < /dev/null > /dev/null; cat "$tmp/tty.out")

echo "file: $mib MiB in the page cache, best of $runs runs each"
echo "dd bs=1M:                 $best_dd s"
echo "$pipe" | awk -v dd="$best_dd" '{printf "file_crc (transcript):    %s s  ratio %.2f  crc %s\n", $1, $1 / dd, $2}'
echo "$tty" | awk -v dd="$best_dd" '{printf "file_crc (terminal):      %s s  ratio %.2f  crc %s\n", $1, $1 / dd, $2}'
