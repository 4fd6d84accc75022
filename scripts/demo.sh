#!/bin/sh
# Builds the example node of examples/node.toml in a scratch directory and runs fendo on it:
# first its help, then a normal run that tosses the example TICs of examples/inbound.
# Usage: scripts/demo.sh BUILD_DIR
set -e
build=$(cd "${1:-build}" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
node="$build/demo-node"

rm -rf "$node"
mkdir -p "$node"
cd "$node"
"$build/fendocfg" build "$top/examples/node.toml"

# Create every directory the node's databases name (configuration, domains, areas).
"$build/fendocfg" dump | sed -n -E "s/^[a-z_]*(_dir|directory|outbound) *= *['\"]([^'\"]+)['\"].*/\2/p" |
    while read -r dir; do
        mkdir -p "$(printf '%s' "$dir" | tr '\\' '/')"
    done

inbound=$("$build/fendocfg" dump | sed -n -E "s/^inbound_dir *= *['\"]([^'\"]+)['\"].*/\1/p")
[ -d "$top/examples/inbound" ] && cp "$top/examples/inbound/"* "$inbound/"

echo "== fendo /?   (in $node)"
"$build/fendo" /? || true
echo
echo "== fendo /NOMGR"
status=0
"$build/fendo" /NOMGR || status=$?
echo "(exit code $status)"
echo
echo "== what the node holds now"
find . -type f ! -name 'fendo.*' | sort
for list in $(find . -iname files.bbs | sort); do
    echo "-- $list"; cat "$list"
done
for flow in $(find . -iname '*.?lo' | sort); do
    echo "-- $flow (flow file for the mailer)"; cat "$flow"
done
tic=$(find . -path '*tic_out*' -iname '*.tic' | sort | head -n 1)
[ -n "$tic" ] && { echo "-- $tic (a forwarded TIC)"; tr -d '\r' < "$tic"; }
log=$("$build/fendocfg" dump | sed -n -E "s/^log_path *= *['\"]([^'\"]+)['\"].*/\1/p")
[ -n "$log" ] && [ -f "$log" ] && { echo "-- $log"; cat "$log"; }
exit 0
