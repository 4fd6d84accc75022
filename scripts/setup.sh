#!/bin/sh
# Installs the Debian packages that building, the demo and the tests need.
# As root it runs apt-get itself; otherwise it prints the one line to run.
set -e

# libasan8 and libubsan1 (GCC's sanitizer runtimes, for `make asan`) come with g++ already;
# they are named so that this check sees them. scdoc builds the manual pages, man-db and
# groff-base render them in the tests; dpkg-dev (dpkg-shlibdeps) and file find the package's
# library dependencies for `make deb`, and lintian checks the package in the tests.
# dosfstools (mkfs.fat) makes the FAT image on which the check test puts an area.
PACKAGES="cmake g++ make ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
libisal-dev libtomlplusplus-dev libcli11-dev tmux binkd crashmail clang \
libclang-rt-14-dev clang-format time locales libasan8 libubsan1 strace \
scdoc man-db groff-base dpkg-dev file lintian dosfstools"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

# The date tests check English names under a German locale.
need_locale() { ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; }

if [ -z "$missing" ] && ! need_locale; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    if [ -n "$missing" ]; then
        apt-get update -q
        apt-get install -y -q --no-install-recommends $missing
    fi
    if need_locale; then
        localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
            echo "setup: no German locale; the locale date test will be skipped"
    fi
    exit 0
fi
if [ -n "$missing" ]; then
    echo "Missing packages. Run as root:"
    echo "  apt-get install -y$missing"
    exit 1
fi
# Without the German locale one date test is skipped; nothing else depends on it.
echo "Optional: run 'localedef -i de_DE -f UTF-8 de_DE.UTF-8' as root for the locale test."
