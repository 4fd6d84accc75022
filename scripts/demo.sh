#!/bin/sh
# Builds the example node of examples/node.toml in a scratch directory, checks it with
# fendocfg check (the demo stops when it warns), and runs fendo on it: first its help, then a
# run that tosses the example TICs of examples/inbound (/NOMGR; one of them waits for its file),
# then the waiting TIC's file arrives and a normal run tosses it and answers a netmail request
# to the area manager FenMan, and last a hatch of a local file into an area.
# The packets of the announcement report are shown after the toss and after the hatch.
# Usage: scripts/demo.sh BUILD_DIR
set -e
build=$(cd "${1:-build}" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
node="$build/demo-node"

# setting KEY: the value of a [config] key of the node, as fendocfg dump prints it.
setting() {
    "$build/fendocfg" dump | sed -n -E "s/^$1 *= *['\"]([^'\"]+)['\"].*/\1/p" | tr '\\' '/'
}

# le16 N: N as a 16-bit little-endian word. field TEXT SIZE: TEXT padded with NULs to SIZE.
le16() { printf "\\$(printf %03o $(($1 % 256)))\\$(printf %03o $(($1 / 256 % 256)))"; }
field() { printf '%s' "$1"; head -c $(($2 - ${#1})) /dev/zero; }

# write_request FILE: a stored netmail (FTS-0001 *.MSG) from the link 2:250/2, whose area
# manager password is SECRET, to FenMan at 2:250/1.
write_request() {
    {
        field "Mike Miller" 36
        field "FenMan" 36
        field "secret" 72
        field "$(LC_ALL=C date '+%d %b %y  %H:%M:%S')" 20
        # times read, destination node, origin node, cost, origin net, destination net,
        # destination zone, origin zone, destination point, origin point, reply, attribute
        # (Private Local), next reply
        for word in 0 1 2 0 250 250 2 2 0 0 0 257 0; do le16 "$word"; done
        printf '\001INTL 2:250/1 2:250/2\r\001MSGID: 2:250/2 6a1b2c3d\r'
        printf '+UTILS\r+passthru\r%%LIST\r%%HELP\r--- GoldED+\r * Origin: Mike'"'"'s BBS (2:250/2)\r'
        printf '\000'
    } >"$1"
}

# show_msg FILE: the header of a stored netmail, then its text (kludges shown as ^A).
show_msg() {
    # shellcheck disable=SC2046
    set -- "$1" $(od -An -tu2 -j164 -N26 "$1")
    text() { dd if="$1" bs=1 skip="$2" count="$3" 2>/dev/null | tr -d '\000'; }
    flags=""
    for bit in 1:Private 2:Crash 4:Received 8:Sent 16:FileAttached 128:Kill/Sent 256:Local \
        512:Hold 1024:Direct; do
        [ $((${13} & ${bit%%:*})) -ne 0 ] && flags="$flags ${bit#*:}"
    done
    echo "-- $(basename "$1")"
    echo "   From: $(text "$1" 0 36) at $9:$6/$4.${11}"
    echo "   To:   $(text "$1" 36 36) at $8:$7/$3.${10}"
    echo "   Subj: $(text "$1" 72 72)"
    echo "   Date: $(text "$1" 144 20)"
    echo "   Attr:$flags"
    tail -c +191 "$1" | tr -d '\000' | tr '\r' '\n' | cat -v | sed 's/^/   | /'
}

# show_pkt FILE: the header of a packet the reports wrote, then its first message: the date,
# the names and subject, and the text (kludges shown as ^A).
show_pkt() {
    # shellcheck disable=SC2046
    set -- "$1" $(od -An -tu2 -N58 "$1")
    echo "-- $1 (packet for the echomail tosser)"
    echo "   Packet from ${19}:${12}/$2 to ${20}:${13}/$3, type ${11}," \
        "dated $4-$(($5 + 1))-$6 $7:$8:$9"
    tail -c +73 "$1" | tr '\r\000' '\n\n' | cat -v | sed 's/^/   | /'
}

rm -rf "$node"
mkdir -p "$node"
cd "$node"
"$build/fendocfg" build "$top/examples/node.toml"

# Create every directory the node's databases name (configuration, domains, areas).
"$build/fendocfg" dump | sed -n -E "s/^[a-z_]*(_dir|directory|outbound) *= *['\"]([^'\"]+)['\"].*/\2/p" |
    while read -r dir; do
        mkdir -p "$(printf '%s' "$dir" | tr '\\' '/')"
    done

inbound=$(setting inbound_dir)
[ -d "$top/examples/inbound" ] && cp "$top/examples/inbound/"* "$inbound/"
# FenMan's reply texts, where the configuration names them.
for key in unknown_reply_file password_reply_file help_reply_file; do
    file=$(setting "$key")
    cp "$top/examples/$(basename "$file")" "$file"
done
cp "$top/examples/NEWFILES.TPL" NEWFILES.TPL

# The node as built must be one fendo runs on: the demo stops here when the check warns.
echo "== fendocfg check   (in $node)"
"$build/fendocfg" check
echo

echo "== fendo --help   (in $node)"
"$build/fendo" --help || true
echo
echo "== fendo --nomgr   (toss only)"
status=0
"$build/fendo" --nomgr || status=$?
echo "(exit code $status)"
echo
echo "== what the node holds now"
find . -type f ! -name 'fendo.*' ! -iname 'FEN*.TXT' | sort
for list in $(find . -iname files.bbs | sort); do
    echo "-- $list"; cat "$list"
done
for flow in $(find . -iname '*.?lo' | sort); do
    echo "-- $flow (flow file for the mailer)"; cat "$flow"
done
tic=$(find . -path '*tic_out*' -iname '*.tic' | sort | head -n 1)
[ -n "$tic" ] && { echo "-- $tic (a forwarded TIC)"; tr -d '\r' < "$tic"; }
for packet in "$inbound"/*.PKT; do
    [ -f "$packet" ] && show_pkt "$packet" && mv "$packet" "$packet.shown"
done

echo
echo "== the file of the waiting TIC arrives (in the next call)"
cp "$top/examples/late/late.txt" "$inbound/"
ls "$inbound"

netmail=$(setting netmail_dir)
write_request "$netmail/1.msg"
echo
echo "== a request to FenMan from 2:250/2, waiting in $netmail"
show_msg "$netmail/1.msg"
echo
echo "== fendo   (normal run: toss, then FenMan answers)"
status=0
"$build/fendo" || status=$?
echo "(exit code $status)"
echo
echo "== the netmail FenMan wrote"
for msg in $(ls "$netmail" | sort -n); do
    show_msg "$netmail/$msg"
done
echo "-- UTILS in fendo.are now"
"$build/fendocfg" dump | awk '/^\[\[area\]\]/ { a = 0 } /^name = "UTILS"/ { a = 1 } a && /^connected/'
echo
mkdir -p hatch
printf 'Release notes of the node software, version 2.\r\n' > hatch/relnotes.txt
echo "== fendo --hatch -a utils -f hatch/relnotes.txt -d \"Release notes, version 2\""
status=0
"$build/fendo" --hatch -a utils -f hatch/relnotes.txt -d "Release notes, version 2" || status=$?
echo "(exit code $status)"
for flow in $(find . -iname '*.?lo' -newer hatch/relnotes.txt | sort); do
    echo "-- $flow (flow file for the mailer)"; cat "$flow"
done
tic=$(ls -t "$(setting tic_out_dir | tr '\\' /)"/*.[Tt][Ii][Cc] 2>/dev/null | head -n 1)
[ -n "$tic" ] && { echo "-- $tic (the hatched file's TIC)"; tr -d '\r' < "$tic"; }
for packet in "$inbound"/*.PKT; do
    [ -f "$packet" ] && show_pkt "$packet"
done
echo
log=$(setting log_path)
[ -n "$log" ] && [ -f "$log" ] && { echo "-- $log"; cat "$log"; }
exit 0
