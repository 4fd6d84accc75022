#!/bin/sh
# Installs the Debian packages that building, the demo and the tests need.
# As root it runs apt-get itself; otherwise it prints the one line to run.
set -e

PACKAGES="cmake g++ make ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
libisal-dev zlib1g-dev libtomlplusplus-dev libcli11-dev tmux binkd crashmail clang \
libclang-rt-14-dev"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends $missing
else
    echo "Missing packages. Run as root:"
    echo "  apt-get install -y$missing"
    exit 1
fi
